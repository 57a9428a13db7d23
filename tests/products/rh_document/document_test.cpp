// The RH review document: cells, line primitives, the builder's facts and
// questions, the summary tiles and the writer, on the self-test store's
// results (changed by hand where a case needs it).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/files.hpp"
#include "core/i18n.hpp"
#include "core/paths.hpp"
#include "core/render/profiles.hpp"
#include "core/render/refresh.hpp"
#include "office/errors.hpp"
#include "products/rh/document.hpp"
#include "products/rh/selftest.hpp"
#include "products/rh/variables.hpp"
#include "support/ooxml.hpp"
#include "support/support.hpp"
#include "fixture.hpp"

namespace document = corvane::products::rh::document;
namespace review = corvane::products::rh::review;
namespace selftest = corvane::products::rh::selftest;
namespace engine = corvane::products::rh::engine;
namespace variables = corvane::products::rh::variables;
namespace i18n = corvane::core::i18n;
namespace fs = std::filesystem;
using corvane::testing::ScopedEnv;
using corvane::testing::TempDir;
using document::Builder;

namespace {

// Second form of a missing figure beside std::nullopt. num and pc print a dash for both, and a
// total set to NaN counts as not reported, which differs from a stored 0.
const double NaN = std::numeric_limits<double>::quiet_NaN();

// Adds nothing to its base, which supplies results(). The tests that change a figure work on a
// copy of those results, or on a Builder's own fields.
class RhDocument : public corvane::testing::SelfTestReview {};

// std::tm counts years from 1900 and months from 0, so 2026 and 12 are stored as 126 and 11.
// Seconds and the weekday stay zero, since nothing here normalises the value.
std::tm at(int year, int month, int day, int hour, int minute) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    return t;
}

}  // namespace

TEST(RhDocumentCells, ShadeNumPcAndClassWords) {
    // cls left empty means no class, so the text comes back without a colour tag. symbol set to
    // false drops the mark in front of a text.
    struct Case {
        std::optional<std::string_view> cls;
        const char* text;
        bool symbol;
        const char* want;
    };
    // Empty text is the edge case. A class with a mark then shows the mark alone, LIGHT falls back
    // to "n/a", and no class at all gives a dash. YELLOW with symbol off and no text still shows
    // its "!", so the cell is not left with colour only.
    for (const auto& c : std::vector<Case>{
             {engine::RED, "12", true, "{{r}} \u2716 12"},
             {engine::GREEN, "", true, "{{g}} \u2714"},
             {engine::GREY, "", true, "{{n}} \u2013"},
             {engine::LIGHT, "", true, "{{a}} n/a"},
             {engine::LIGHT, "late", true, "{{a}} late"},
             {engine::YELLOW, "2/3", false, "{{y}} 2/3"},
             {engine::YELLOW, "", false, "{{y}} !"},
             {std::nullopt, "5", true, "5"},
             {std::nullopt, "", true, "\u2014"},
         })
        EXPECT_EQ(document::shade(c.cls, c.text, c.symbol), c.want) << c.want;
    // A class name outside the known ones is refused with an exception, not printed as an untagged
    // cell.
    EXPECT_THROW(document::shade("blue", "x"), std::invalid_argument);

    // One value is checked against four texts, num and pc in English and in French, with dec as
    // the number of decimals.
    struct Number {
        std::optional<double> value;
        int dec;
        const char *en_num, *fr_num, *en_pc, *fr_pc;
    };
    // 2.5 and 35.25 are exact in binary, so they are true ties, and they round to the even digit:
    // "2" and "35.2", where rounding half up would give 3 and 35.3. The English percentage has no
    // thousands separator (58181%), while the French one is grouped and puts a narrow no-break
    // space before the sign.
    for (const auto& c : std::vector<Number>{
             {std::nullopt, 0, "\u2014", "\u2014", "\u2014", "\u2014"},
             {NaN, 1, "\u2014", "\u2014", "\u2014", "\u2014"},
             {0.0, 0, "0", "0", "0%", "0\u202F%"},
             {0.0, 1, "0.0", "0,0", "0.0%", "0,0\u202F%"},
             {2.5, 0, "2", "2", "2%", "2\u202F%"},
             {58181.0, 0, "58,181", "58\u202F181", "58181%", "58\u202F181\u202F%"},
             {35.25, 1, "35.2", "35,2", "35.2%", "35,2\u202F%"},
         }) {
        // num and pc take no language argument. They read the one set by set_lang, so it has to be
        // set before each pair of calls.
        i18n::set_lang("en");
        EXPECT_EQ(document::num(c.value, c.dec), c.en_num);
        EXPECT_EQ(document::pc(c.value, c.dec), c.en_pc);
        i18n::set_lang("fr");
        EXPECT_EQ(document::num(c.value, c.dec), c.fr_num);
        EXPECT_EQ(document::pc(c.value, c.dec), c.fr_pc);
    }
    i18n::set_lang("fr");
    EXPECT_EQ(document::class_word(engine::GREY), "Non noté");
    i18n::set_lang("en");
    EXPECT_EQ(document::class_word(engine::RED), "Red");
    EXPECT_EQ(document::class_word(engine::GREY), "Not scored");
    // LIGHT can colour a cell through shade but has no word of its own, so asking for one throws.
    EXPECT_THROW(document::class_word(engine::LIGHT), std::invalid_argument);
    // A lower rank is a worse status, so sorting by rank in ascending order puts HARD first and OK
    // behind it.
    EXPECT_EQ(document::status_rank(engine::Status::HARD), 0);
    EXPECT_EQ(document::status_rank(engine::Status::OK), 4);
    EXPECT_EQ(document::status_class(engine::Status::NAP), engine::LIGHT);
    EXPECT_EQ(document::priority_order(engine::GREY), 1);
    // LIGHT gives -1 here, not an exception as in class_word, so a caller that uses the result as
    // an index must test for it first.
    EXPECT_EQ(document::priority_order(engine::LIGHT), -1);
    EXPECT_EQ(document::check_heading("M6"), "7.15");
    // A check without a heading gives an empty string and does not throw.
    EXPECT_EQ(document::check_heading("X1"), "");
}

// The scope is free text, so stem has to turn it into one plain file name. Separators, reserved
// characters, spaces and line breaks each become one underscore, and so does a leading dot. For
// "../x" the first dot and the slash are replaced and the second dot stays, which gives "_._x"
// after the "RH_DQ_" prefix.
TEST(RhDocumentStem, SpacesAndCharactersNoFileNameHolds) {
    struct Case {
        const char *scope, *period, *lang, *suffix, *want;
    };
    for (const auto& c : std::vector<Case>{
             {"Lake View", "202609", "en", "", "RH_DQ_Lake_View_202609_en"},
             {"REGION", "2026Q3", "fr", "_TEST", "RH_DQ_REGION_2026Q3_fr_TEST"},
             {"../x", "202609", "en", "", "RH_DQ__._x_202609_en"},
             {"A/B", "202609", "en", "", "RH_DQ_A_B_202609_en"},
             {"C:D", "202609", "en", "", "RH_DQ_C_D_202609_en"},
             {"a\\b|c?*\"<>", "202609", "en", "", "RH_DQ_a_b_c______202609_en"},
             {".hidden", "202609", "en", "", "RH_DQ__hidden_202609_en"},
             {"Sud\nEst", "202609", "en", "", "RH_DQ_Sud_Est_202609_en"},
         }) {
        std::string s = document::stem(c.scope, c.period, c.lang, c.suffix);
        EXPECT_EQ(s, c.want) << c.scope;
        // If a separator were left in the stem, filename() would return only the part after it,
        // and the document would be written to another folder.
        EXPECT_EQ(fs::path(s).filename().string(), s);
    }
}

TEST_F(RhDocument, PrimitivesAppendToTheListHeldNow) {
    Builder b(results(), "en", "stem");
    EXPECT_TRUE(b.lines.empty());
    // An empty list adds nothing, not even a blank line.
    b.add({});
    EXPECT_TRUE(b.lines.empty());
    b.add({"a", "b", "c"});
    // para writes its text and then a blank line, so an empty text leaves two blank entries in the
    // list.
    b.para("");
    b.note("n");
    b.action("act");
    // The backslashes must come out as forward slashes in the image link. On POSIX systems a
    // backslash is an ordinary character in a path, so the path class alone would not convert it
    // there.
    b.figure("Cap", fs::path("x\\y\\z.png"));
    // The last list holds the columns to align right, counted from 0: with {1, 2} the columns B
    // and C get "---:" and A keeps "---". A table without rows still gets its caption, header and
    // rule.
    b.table("T", {"A", "B", "C"}, {}, {1, 2});
    // Column 5 does not exist in this table and is ignored. The row has more cells than the header
    // and is written out in full. The last argument adds the [[MATRIX]] line between caption and
    // header.
    b.table("M", {"A"}, {{"1", "2"}}, {5}, true);
    EXPECT_EQ(b.lines, (std::vector<std::string>{"a", "b", "c", "", "", "> n", "", ">! act", "", "![Cap](x/y/z.png)", "",
                                                 "*Table: T*", "| A | B | C |", "|---|---:|---:|", "", "*Table: M*",
                                                 "[[MATRIX]]", "| A |", "|---|", "| 1 | 2 |", ""}));
    // A section captured on a fresh list leaves the document's list alone
    // and gives the same lines each time.
    std::vector<std::string> kept;
    // The swap hands the lines written so far to kept and leaves the builder with an empty list,
    // which is what summary then appends to.
    std::swap(kept, b.lines);
    b.summary();
    auto first = b.lines;
    // summary appends, so without this clear the second run would follow the first and the
    // comparison would fail.
    b.lines.clear();
    b.summary();
    EXPECT_EQ(b.lines, first);
    // The 21 lines are 3 from add, 2 each from para, note, action and figure, 4 from the first
    // table and 6 from the matrix.
    EXPECT_EQ(kept.size(), 21u);
}

TEST_F(RhDocument, BuilderFacts) {
    const auto& r = results();
    Builder b(r, "en", "s");
    EXPECT_EQ(b.label, "September 2026");
    EXPECT_TRUE(b.monthly);
    EXPECT_TRUE(b.mpdsr_mapped);
    EXPECT_TRUE(b.mpdsr_on);
    // A one-month review's window adds the lag month before it.
    ASSERT_EQ(r.dataset.window_months, (std::vector<std::string>{"202608", "202609"}));
    // The window is August and September while the totals are September alone, so the window sum
    // can equal the month's total but not fall below it.
    EXPECT_GE(b.district_window[corvane::products::rh::Var::DELIVERIES_HF],
              r.totals[corvane::products::rh::Var::DELIVERIES_HF]);
    for (const auto* u : b.reporting_units) EXPECT_EQ(u->status, engine::REPORTED);
    // At least one facility must be left out, otherwise the loop above would pass without any
    // filtering.
    EXPECT_LT(b.reporting_units.size(), r.units.size());
    for (const auto* o : b.outliers) {
        // An outlier must belong to a facility that reported, and must also be found under its
        // facility's name in outliers_by_unit.
        EXPECT_TRUE(std::any_of(b.reporting_units.begin(), b.reporting_units.end(),
                                [&](const auto* u) { return u->unit == o->unit; }));
        EXPECT_TRUE(b.outliers_by_unit.contains(o->unit));
    }
    // The names keep the order of the months given and leave out the year.
    EXPECT_EQ(b.month_names({"202606", "202607", "202608"}), "Jun, Jul, Aug");
    EXPECT_EQ(b.month_names({}), "");
    Builder fr(r, "fr", "s");
    // Three letters are kept, not three bytes: "août" cut at three bytes would end in the middle
    // of the û. June and July both shorten to "jui", so the short form alone does not tell them
    // apart.
    EXPECT_EQ(fr.month_names({"202606", "202607", "202608", "202602", "202612"}), "jui, jui, aoû, fév, déc");
    EXPECT_EQ(fr.label, "septembre 2026");

    // A quarter: the window is the period totals.
    review::Results q = r;
    // Three months in the data set are what turn monthly off. The copy keeps the shared results
    // unchanged for the checks around it.
    q.dataset.months = {"202607", "202608", "202609"};
    q.dataset.period = "2026Q3";
    Builder bq(q, "en", "s");
    EXPECT_FALSE(bq.monthly);
    EXPECT_EQ(bq.district_window, q.totals);

    // Deaths held: one stored zero is enough; all five blank is not.
    review::Results none = r;
    for (auto v : {corvane::products::rh::Var::MAT_DEATHS_HF, corvane::products::rh::Var::MAT_DEATHS_NOTIFIED,
                   corvane::products::rh::Var::STILLBIRTH_FRESH, corvane::products::rh::Var::STILLBIRTH_MACERATED,
                   corvane::products::rh::Var::NEONATAL_DEATHS_EARLY})
        none.totals.set(v, NaN);
    // With the five death totals blank the builder switches its death figures off. A single total
    // of 0.0 is a reported value and is enough for deaths_held.
    EXPECT_FALSE(Builder(none, "en", "s").mpdsr_on);
    none.totals.set(corvane::products::rh::Var::STILLBIRTH_FRESH, 0.0);
    EXPECT_TRUE(Builder(none, "en", "s").deaths_held);
}

TEST_F(RhDocument, UrgentPriorityAndWorstFirst) {
    const auto& r = results();
    Builder b(r, "en", "s");
    // The copied facility has no checks left and a green score of 90, so in the cases below only
    // the death figures can make it urgent.
    engine::UnitResult u = r.units.front();
    u.checks = {};
    u.score = 90.0;
    u.dq_class = engine::GREEN;
    struct Case {
        std::optional<double> window, d7, d8;
        bool urgent;
    };
    // A facility is urgent when it had deaths in the window and either D7 or D8 is missing or
    // below 100. With 2 deaths, 100 and 50 is urgent and 100 and 100 is not. With no deaths, or an
    // unknown number of them, the two rates do not count, even at 50.
    for (const auto& c : std::vector<Case>{
             {2.0, 100.0, 50.0, true},
             {2.0, 100.0, 100.0, false},
             {2.0, std::nullopt, 100.0, true},
             {2.0, 100.0, std::nullopt, true},
             {0.0, std::nullopt, std::nullopt, false},
             {std::nullopt, 50.0, 50.0, false},
         }) {
        u.mpdsr.set("maternal_deaths_window", c.window);
        u.mpdsr.set("D7", c.d7);
        u.mpdsr.set("D8", c.d8);
        EXPECT_EQ(b.urgent(u), c.urgent);
        // An urgent facility becomes RED although its score of 90 is green; otherwise the priority
        // follows the data quality class.
        EXPECT_EQ(b.priority(u), c.urgent ? engine::RED : engine::GREEN);
    }
    // The weekly notification missing from the RMA is urgent even with the
    // death figures off.
    review::Results off = r;
    off.totals.set(corvane::products::rh::Var::MAT_DEATHS_HF, NaN);
    off.totals.set(corvane::products::rh::Var::MAT_DEATHS_NOTIFIED, NaN);
    off.totals.set(corvane::products::rh::Var::STILLBIRTH_FRESH, NaN);
    off.totals.set(corvane::products::rh::Var::STILLBIRTH_MACERATED, NaN);
    off.totals.set(corvane::products::rh::Var::NEONATAL_DEATHS_EARLY, NaN);
    Builder boff(off, "en", "s");
    ASSERT_FALSE(boff.mpdsr_on);
    // The unit still carries the values of the last case above, which is not urgent, so the M4
    // check set next is the only thing that can change the answer.
    EXPECT_FALSE(boff.urgent(u));
    engine::PeriodCheck m4;
    // The status is only SOFT, yet with this code the facility becomes urgent and its priority
    // goes to RED.
    m4.status = engine::Status::SOFT;
    m4.code = "md_notified_not_on_rma";
    m4.args = {1};
    u.checks.set("M4", m4);
    EXPECT_TRUE(boff.urgent(u));
    EXPECT_EQ(boff.priority(u), engine::RED);
    u.checks = {};
    // dq_class is still GREEN here, so the GREY result shows that a missing score is decided
    // before the class is used.
    u.score.reset();
    EXPECT_EQ(boff.priority(u), engine::GREY);

    auto unit = [](std::string name, std::optional<double> score) {
        engine::UnitResult x;
        x.unit = std::move(name);
        x.score = score;
        return x;
    };
    // The pointers taken below point into this vector, so it must be complete before the loop and
    // must not grow afterwards.
    std::vector<engine::UnitResult> us{unit("Bravo", 45.0), unit("alpha", 45.0), unit("Delta", 80.0),
                                       unit("charlie", std::nullopt), unit("Éa", 45.0)};
    std::vector<const engine::UnitResult*> ptrs;
    for (const auto& x : us) ptrs.push_back(&x);
    std::vector<std::string> order;
    for (const auto* x : document::worst_first(ptrs)) order.push_back(x->unit);
    // The lowest score comes first and a missing score last. The three facilities at 45 are sorted
    // by name without regard to case; a byte comparison would put "Bravo" before "alpha".
    EXPECT_EQ(order, (std::vector<std::string>{"alpha", "Bravo", "Éa", "Delta", "charlie"}));
}

TEST_F(RhDocument, FlaggedAndCheckComments) {
    const auto& r = results();
    review::Results q = r;
    // With three months in the period, a comment has to say which month its check is about.
    q.dataset.months = {"202607", "202608", "202609"};
    Builder b(q, "en", "s");
    engine::UnitResult u;
    auto check = [](engine::Status s, std::string_view code, std::optional<std::string> month) {
        engine::PeriodCheck c;
        c.status = s;
        c.code = code;
        c.args = {3};
        c.month = std::move(month);
        return c;
    };
    // The checks are set out of order, so the result cannot come from the order of insertion: X2
    // is set before C1, and X10 before M2.
    u.checks.set("X2", check(engine::Status::SOFT, "", std::nullopt));
    u.checks.set("X10", check(engine::Status::HARD, "", std::nullopt));
    u.checks.set("C1", check(engine::Status::SOFT, "anc4_gt_anc1", "202608"));
    u.checks.set("M2", check(engine::Status::HARD, "", std::nullopt));
    u.checks.set("C2", check(engine::Status::OK, "", std::nullopt));
    std::vector<std::string_view> ids;
    for (auto [id, c] : b.flagged(u)) ids.push_back(id);
    // HARD checks come before SOFT ones, then M2 before X10 and C1 before X2. C2 is OK and is left
    // out.
    EXPECT_EQ(ids, (std::vector<std::string_view>{"M2", "X10", "C1", "X2"}));
    std::string sentence = b.check_comment(*u.checks.find("C1"), "C1");
    // rfind with position 0 looks only at the start of the text, so this asks whether the sentence
    // begins with the month.
    EXPECT_EQ(sentence.rfind("August 2026: ", 0), 0u) << sentence;
    Builder month(r, "en", "s");
    // A one-month review leaves the month out of the sentence, although the check still carries
    // 202608.
    EXPECT_EQ(month.check_comment(*u.checks.find("C1"), "C1").find("August"), std::string::npos);
    EXPECT_EQ(b.check_comment(*u.checks.find("C2"), "C2"), "");
}

TEST_F(RhDocument, TilesByCase) {
    // The bands on facilities none of whose values is called impossible;
    // the self-test's own facilities, some of which are, come last.
    review::Results r = results();
    for (auto& u : r.units)
        for (const char* key : {"P6", "P8"}) u.performance.set(key, std::nullopt);
    Builder b(r, "en", "s");
    // Sets one district figure, builds the tiles again and returns the one at index i. The figure
    // stays set in b for the calls that follow.
    auto tile = [&](const char* key, std::optional<double> v, std::size_t i) {
        b.district_perf.set(key, v);
        return b.indicator_tiles()[i];
    };
    // The rate is shown with one decimal, so 3.24 reads 3.2%. Both a low rate and zero are yellow,
    // and 25 is red.
    EXPECT_EQ(tile("P6", 3.24, 2), "{{y}} ! **3.2%**<br>caesarean rate");
    EXPECT_EQ(tile("P6", 0.0, 2), "{{y}} ! **0.0%**<br>caesarean rate");
    EXPECT_EQ(tile("P6", 25.0, 2), "{{r}} \u2716 **25.0%**<br>caesarean rate");
    EXPECT_EQ(tile("P1", std::nullopt, 0), "{{n}} **\u2014**<br>ANC4 / ANC1");
    // A value above 100 is not capped and stays green. This tile and the counselling one are shown
    // without decimals, so 49.9 prints as 50%.
    EXPECT_EQ(tile("P1", 120.0, 0), "{{g}} \u2714 **120%**<br>ANC4 / ANC1");
    EXPECT_EQ(tile("P8", 49.9, 3), "{{r}} \u2716 **50%**<br>EBF counselling within 48 hours");
    // The self-test's district figures include facility values called
    // impossible: red and marked, whatever their band would be.
    Builder own(results(), "en", "s");
    // 3.24 is the value that gave a yellow tile above. Here the impossible facility values turn it
    // red and add the double dagger.
    own.district_perf.set("P6", 3.24);
    own.district_perf.set("P8", 92.0);
    EXPECT_EQ(own.indicator_tiles()[2], "{{r}} \u2716 **3.2% \u2021**<br>caesarean rate");
    EXPECT_EQ(own.indicator_tiles()[3], "{{r}} \u2716 **92% \u2021**<br>EBF counselling within 48 hours");

    b.district_perf.set("P12", std::nullopt);
    review::Results fp = r;
    fp.totals.set(corvane::products::rh::Var::FP_NEW_ACCEPTORS, 140.0);
    Builder bf(fp, "en", "s");
    bf.district_perf.set("P12", std::nullopt);
    // The tile joins a count and a rate. With the rate missing it keeps the count, shows a dash
    // for the rate and is grey; with both missing the two shrink to one dash.
    EXPECT_EQ(bf.closing_tiles()[0], "{{n}} **140 \u00B7 \u2014**<br>FP new acceptors · LARC %");
    fp.totals.set(corvane::products::rh::Var::FP_NEW_ACCEPTORS, NaN);
    Builder bn(fp, "en", "s");
    bn.district_perf.set("P12", std::nullopt);
    EXPECT_EQ(bn.closing_tiles()[0], "{{n}} **\u2014**<br>FP new acceptors · LARC %");

    // Death tiles.
    Builder d(r, "en", "s");
    ASSERT_TRUE(d.mpdsr_on);
    // No deaths in the window means there was nothing to review, so the tile reads "n/a". Deaths
    // without a D8 rate read "not reported", and only a real rate gets a band.
    d.district_mpdsr.set("maternal_deaths_window", 0.0);
    EXPECT_EQ(d.closing_tiles()[2], "{{n}} **n/a**<br>maternal deaths reviewed");
    d.district_mpdsr.set("maternal_deaths_window", 2.0);
    d.district_mpdsr.set("D8", std::nullopt);
    EXPECT_EQ(d.closing_tiles()[2], "{{n}} **not reported**<br>maternal deaths reviewed");
    d.district_mpdsr.set("D8", 100.0);
    EXPECT_EQ(d.closing_tiles()[2], "{{g}} \u2714 **100%**<br>maternal deaths reviewed");
    // A count of zero maternal deaths is still printed as 0, in grey, and not replaced by a dash.
    d.district_mpdsr.set("maternal_deaths", 0.0);
    EXPECT_EQ(d.closing_tiles()[1].rfind("{{n}} **0 / ", 0), 0u);
    // closing_tiles reads this flag at each call, so changing it after construction is enough to
    // blank both tiles of death counts.
    d.mpdsr_on = false;
    auto off = d.closing_tiles();
    EXPECT_EQ(off[1], "{{n}} **\u2014**<br>maternal deaths, RMA / weekly");
    EXPECT_EQ(off[3], "{{n}} **\u2014**<br>perinatal deaths, RMA / weekly");
}

TEST_F(RhDocument, SummaryFirstRowWithNothing) {
    review::Results empty = results();
    // Without facilities the tiles must not divide by zero or fail: counts show 0, the mean score
    // a dash and the reports "not held", and the four are grey.
    empty.units.clear();
    empty.reporting = {};
    Builder b(empty, "en", "s");
    b.summary();
    EXPECT_EQ(b.lines[0], "## 1. Executive summary");
    EXPECT_EQ(b.lines[2],
              "| {{n}} **0**<br>facilities reviewed | {{n}} **not held**<br>RMA reports received | {{n}} "
              "**\u2014**<br>mean data quality score | {{n}} **0 / 0 / 0**<br>facilities red / yellow / green |");
    EXPECT_EQ(b.lines[3], "|---|---|---|---|");
    EXPECT_EQ(b.lines.back(), "");

    // More received than expected stays green; nothing received is red.
    review::Results more = results();
    // Only the first entry expects reports, 12 of them, and no entry has received any. The tile
    // must then read 0/12 and be red, unlike the empty table above, which is grey.
    for (std::size_t i = 0; i < more.reporting.size(); ++i) {
        const auto& key = more.reporting[i].first;
        engine::Reporting rep;
        rep.expected = i == 0 ? 12 : 0;
        rep.received = 0;
        more.reporting.set(key, rep);
    }
    Builder red(more, "en", "s");
    red.summary();
    EXPECT_NE(red.lines[2].find("{{r}} \u2716 **0/12**<br>RMA reports received"), std::string::npos) << red.lines[2];
}

TEST_F(RhDocument, AFrenchReviewElidesDeBeforeAVowel) {
    TempDir home;
    // Points the program's home at the temporary folder, so that write puts its files there.
    // Locals are destroyed in reverse order, so env goes before the folder it names.
    ScopedEnv env("CORVANE_HOME", corvane::base::path_text(home.path()));
    review::Results upper = results();
    upper.dataset.scope = "Upper Wendle";
    // A fixed clock keeps the date in the document the same on each run. The deck hook can stay
    // empty because only the Word format is asked for.
    document::WriteHooks hooks{.clock = [] { return at(2026, 12, 19, 14, 37); }, .deck = {}};
    auto paths = document::write(upper, "fr", "", "", "docx", hooks);
    const std::string md = corvane::base::read_file(corvane::base::path_from(paths.at("markdown")));
    EXPECT_NE(md.find("formations sanitaires du district de santé d'Upper Wendle, septembre 2026"), std::string::npos);
    // string(/) joins the text of the whole document part, so a phrase is found even when Word's
    // markup splits it over several runs.
    const std::string all =
        corvane::testing::ooxml::Xml(corvane::base::path_from(paths.at("docx")), "word/document.xml").str("string(/)");
    EXPECT_NE(all.find("District de santé d'Upper Wendle · septembre 2026"), std::string::npos);
    // Both outputs are searched for the form without elision, because one correct sentence would
    // not show that the other places are right.
    EXPECT_EQ(md.find("de Upper Wendle"), std::string::npos);
    EXPECT_EQ(all.find("de Upper Wendle"), std::string::npos);
}

TEST_F(RhDocument, WordDocumentOfTheSelfTest) {
    TempDir home;
    ScopedEnv env("CORVANE_HOME", corvane::base::path_text(home.path()));
    document::WriteHooks hooks{.clock = [] { return at(2026, 12, 19, 14, 37); }, .deck = {}};
    for (const char* lang : {"en", "fr"}) {
        auto paths = document::write(results(), lang, std::string(corvane::core::render::profiles::SELF_TEST_WATERMARK),
                                     "_SELFTEST", "docx", hooks);
        fs::path md = corvane::base::path_from(paths.at("markdown"));
        fs::path docx = corvane::base::path_from(paths.at("docx"));
        EXPECT_EQ(md.filename().string(), std::string("RH_DQ_Sample_202609_") + lang + "_SELFTEST.md");
        std::string bytes = corvane::base::read_file(md);
        // This has to stop the test, since back() and the substr calls below need a text that is
        // not empty.
        ASSERT_FALSE(bytes.empty());
        // The Markdown is written without a UTF-8 byte order mark.
        EXPECT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF");
        EXPECT_EQ(bytes.back(), '\n');
        EXPECT_NE(bytes.substr(bytes.size() - 2), "\n\n\n");
        ASSERT_TRUE(fs::exists(docx));
        // The home's self-test keeps a document of the same name: each in
        // a folder of its own.
        fs::path keep = corvane::testing::own_output_dir("rh");
        // The copies outlast the temporary home, and the Word copy is the one whose contents list
        // is filled in further down.
        corvane::base::copy_file_replacing(md, keep / md.filename());
        corvane::base::copy_file_replacing(docx, keep / docx.filename());

        corvane::testing::ooxml::Xml body(docx, "word/document.xml");
        std::string all = body.str("string(/)");
        bool fr = std::string(lang) == "fr";
        EXPECT_NE(all.find(fr ? "District de santé de Sample · septembre 2026" : "Sample Health District · September 2026"),
                  std::string::npos);
        for (const char* label : {"Data source", "Facilities", "Prepared by", "Generated"}) {
            if (!fr) EXPECT_NE(all.find(label), std::string::npos) << label;
        }
        EXPECT_NE(all.find("2026-12-19, Velmora AI-Corvane"), std::string::npos);
        EXPECT_NE(all.find(fr ? "1 mois sur 1 disponibles" : "1 of 1 month(s) held"), std::string::npos);
        std::string headers;
        // A docx keeps its headers and footers in parts of their own, outside word/document.xml,
        // so their text is collected from each part by name.
        for (const auto& name : corvane::testing::ooxml::zip_names(docx))
            if (name.rfind("word/header", 0) == 0 || name.rfind("word/footer", 0) == 0)
                headers += corvane::testing::ooxml::Xml(docx, name).str("string(/)") + "\n";
        EXPECT_NE(headers.find(fr ? "Performance et qualité des données SR \u2013 Sample \u2013 septembre 2026"
                                  : "RH performance and data quality \u2013 Sample \u2013 September 2026"),
                  std::string::npos)
            << headers;
        EXPECT_NE(headers.find(fr ? "Données agrégées uniquement \u2013 aucune donnée individuelle"
                                  : "Aggregate data only \u2013 no patient-level data"),
                  std::string::npos);
        EXPECT_NE(headers.find("SELF-TEST FIXTURE DATA"), std::string::npos);
        // The abbreviation table is Table 1, and twelve tiles carry the pale fills.
        EXPECT_NE(all.find(fr ? "Abréviations utilisées dans ce rapport" : "Abbreviations used in this report"),
                  std::string::npos);
        // Counts the table cells filled with one of the four pale colours. It is a lower bound
        // because cells outside the tiles may use the same fills.
        EXPECT_GE(body.count("//w:tc[w:tcPr/w:shd[@w:fill='BBF7D0' or @w:fill='FDE68A' or @w:fill='FCA5A5' or "
                             "@w:fill='E5E7EB']]"),
                  12);

        // Captions in the document's language: "Tableau 1 : ..." in French, the
        // sequences keeping their names; the list of tables, written in, holds
        // every table caption.
        const std::string table = fr ? "Tableau " : "Table ", colon = fr ? " : " : ": ";
        std::vector<std::string> tables, figures;
        for (xmlNodePtr p : body.nodes("//w:body/w:p[w:pPr/w:pStyle/@w:val='Caption']")) {
            std::string text;
            // A caption is split over several runs. Joining the w:t texts gives what the reader
            // sees, including the stored number, while the field code sits in w:instrText and
            // stays out.
            for (const std::string& t : body.strs("w:r/w:t", p)) text += t;
            // The sequence field tells a figure from a table. Its name is "Figure" or "Table" in
            // both languages, so it can be tested without looking at the translated label.
            const bool figure = body.count("w:r/w:instrText[. = ' SEQ Figure \\* ARABIC ']", p) == 1;
            EXPECT_EQ(figure || body.count("w:r/w:instrText[. = ' SEQ Table \\* ARABIC ']", p) == 1, true) << text;
            // Tables and figures are numbered separately from 1 without gaps: after two table
            // captions the next one must start with "Table 3: ", or "Tableau 3 : " in French.
            const std::string number = std::to_string((figure ? figures : tables).size() + 1);
            EXPECT_EQ(text.substr(0, (figure ? std::string("Figure ") : table).size() + number.size() + colon.size()),
                      (figure ? std::string("Figure ") : table) + number + colon)
                << text;
            (figure ? figures : tables).push_back(text);
        }
        // front() on an empty vector is undefined, so the test must stop here if no caption was
        // found.
        ASSERT_GE(tables.size(), 2u);
        EXPECT_EQ(tables.front(), table + "1" + colon +
                                      (fr ? "Abréviations utilisées dans ce rapport" : "Abbreviations used in this report"));
        // Fills in the contents lists of the kept copy, not of the document in the temporary home.
        EXPECT_TRUE(corvane::core::render::docx::seed_contents(keep / docx.filename()));
        corvane::testing::ooxml::Xml seeded(keep / docx.filename(), "word/document.xml");
        // Takes the texts of the paragraphs whose field code names "Table" in quotes. They must
        // equal the captions collected above, in the same order and with nothing added.
        EXPECT_EQ(seeded.strs("//w:body/w:p[.//w:instrText[contains(., '\"Table\"')]]//w:t"), tables);
    }
}

TEST_F(RhDocument, HeldOpenWordDocumentKeepsTheMarkdown) {
    TempDir home;
    ScopedEnv env("CORVANE_HOME", corvane::base::path_text(home.path()));
    // The lock file is laid down before write runs, so the folders must exist already. Opening a
    // stream in a missing folder fails silently, and the document would then not count as open.
    corvane::core::paths::ensure_dirs();
    fs::path reports = corvane::core::paths::reports_dir();
    // This is the name LibreOffice gives its lock file beside an open document. The temporary
    // stream is closed at the end of the statement, so the file is complete before write looks for
    // it.
    std::ofstream(reports / ".~lock.RH_DQ_Sample_202609_en.docx#") << "x";
    EXPECT_THROW(document::write(results(), "en", "", "", "docx"), corvane::office::FileLockedError);
    // The Markdown is written before the Word document, so it is there even though the exception
    // reached the caller.
    EXPECT_TRUE(fs::exists(reports / "RH_DQ_Sample_202609_en.md"));
    EXPECT_FALSE(fs::exists(reports / "RH_DQ_Sample_202609_en.docx"));
}

TEST_F(RhDocument, DeckRetriesOnceUnderTheTimeStampedName) {
    TempDir home;
    ScopedEnv env("CORVANE_HOME", corvane::base::path_text(home.path()));
    std::vector<fs::path> targets;
    int lines_seen = 0;
    // The hook refuses the first target and accepts the second. It also records how many lines the
    // builder holds, to show that the document's text is built before the deck is asked for.
    document::WriteHooks hooks{
        .clock = [] { return at(2026, 12, 19, 14, 7); },
        .deck = [&](Builder& b, const fs::path& target, std::string_view, std::string_view) {
            targets.push_back(target);
            lines_seen = static_cast<int>(b.lines.size());
            if (targets.size() == 1) throw corvane::office::FileLockedError(target);
            return std::map<std::string, std::string>{{"pptx", corvane::base::path_text(target)}, {"slides", "9"}};
        }};
    auto paths = document::write(results(), "en", "", "_TEST", "pptx", hooks);
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0].filename().string(), "RH_DQ_Sample_202609_en_TEST.pptx");
    // The retry adds the clock's hour and minute to the same stem, each with two digits: 14:07
    // gives "_1407".
    EXPECT_EQ(targets[1].filename().string(), "RH_DQ_Sample_202609_en_TEST_1407.pptx");
    EXPECT_GT(lines_seen, 20);
    // The docx key is present but empty when only the deck was asked for, so a caller can use at()
    // without an exception but must test for an empty path.
    EXPECT_EQ(paths.at("docx"), "");
    EXPECT_EQ(paths.at("slides"), "9");
    EXPECT_EQ(fs::path(paths.at("pptx")).filename().string(), "RH_DQ_Sample_202609_en_TEST_1407.pptx");
    EXPECT_EQ(fs::path(paths.at("markdown")).filename().string(), "RH_DQ_Sample_202609_en_TEST.md");
    EXPECT_FALSE(fs::exists(fs::path(paths.at("markdown")).replace_extension(".docx")));

    // A second refusal reaches the caller; another error is not retried.
    targets.clear();
    // The body only throws, so without the written return type the lambda would be deduced to
    // return void and not the map a deck hook gives back.
    hooks.deck = [&](Builder&, const fs::path& target, std::string_view, std::string_view)
        -> std::map<std::string, std::string> {
        targets.push_back(target);
        throw corvane::office::FileLockedError(target);
    };
    EXPECT_THROW(document::write(results(), "en", "", "", "pptx", hooks), corvane::office::FileLockedError);
    // Two calls mean one retry and no loop: the refusal of the time-stamped name is passed on.
    EXPECT_EQ(targets.size(), 2u);
    targets.clear();
    hooks.deck = [&](Builder&, const fs::path& target, std::string_view, std::string_view)
        -> std::map<std::string, std::string> {
        targets.push_back(target);
        throw std::runtime_error("disk full");
    };
    EXPECT_THROW(document::write(results(), "en", "", "", "pptx", hooks), std::runtime_error);
    // Only FileLockedError leads to a second name. For another error a new name would not help, so
    // the hook is called once and the exception goes straight to the caller.
    EXPECT_EQ(targets.size(), 1u);
}
