// The regional review's sections on a hand-made region of four districts:
// golden Markdown per section in both languages, and tables of the cases
// the goldens do not reach (bands, side-by-side layouts, ties, caps).
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <filesystem>

#include "base/files.hpp"
#include "core/i18n.hpp"
#include "fixture.hpp"
#include "products/rh/document.hpp"
#include "support/ooxml.hpp"
#include "support/support.hpp"

namespace rh = corvane::products::rh;
namespace regional = rh::regional;
namespace engine = rh::engine;
namespace i18n = corvane::core::i18n;
namespace fs = std::filesystem;
using regional::RegionalBuilder;

namespace {

// Adds one helper to the region fixture. The tests below share a pattern: take a fresh copy of
// region(), alter its districts, units or reporting, build a RegionalBuilder on it, run a section
// and read b.lines. Sections append to that list and do not clear it, so a test that runs two
// sections on one builder has to empty it in between.
class RhRegional : public corvane::testing::RegionFixture {
protected:
    // One section run on its own list, twice (the deck's replay), the
    // document's list left as it was.
    template <class F>
    static std::string capture(RegionalBuilder& b, F section) {
        // kept starts empty, so the swap gives the section an empty list and parks the document's
        // own lines until the swap at the end.
        std::vector<std::string> kept;
        std::swap(kept, b.lines);
        section(b);
        std::string got = joined(b.lines);
        // Only the list is reset between the runs. A section that left something behind in the
        // builder, such as a count that changes its text, would show up as a difference here.
        b.lines.clear();
        section(b);
        // EXPECT and not ASSERT: a mismatch must not leave the function early, or the caller's
        // lines would never be swapped back.
        EXPECT_EQ(joined(b.lines), got) << "a second run differs";
        std::swap(kept, b.lines);
        return got;
    }
};

}  // namespace

// Each regional section of the four-district region against its golden
// Markdown (CORVANE_UPDATE_GOLDEN=1 writes them again; read the diff).
TEST_F(RhRegional, GoldenSections) {
    fs::path dir = corvane::testing::source_dir() / "tests/products/rh_regional/golden";
    // Only the presence of the variable counts: set to 0 or to nothing, it still turns on the
    // writing of the goldens.
    bool update = std::getenv("CORVANE_UPDATE_GOLDEN") != nullptr;
    const Results r = region();
    struct Section {
        const char* name;
        // A pointer to member, so that one loop can call every section on the same builder and
        // name the golden file after it.
        void (RegionalBuilder::*run)();
    };
    for (const char* lang : {"en", "fr"}) {
        i18n::set_lang(lang);
        RegionalBuilder b(r, lang, "RH_DQ_REGION_2026Q3");
        // A fixed date, so that a golden that prints it does not change from day to day. tm_year
        // counts from 1900 and tm_mon from 0, so 126, 9, 5 is 5 October 2026.
        b.clock = [] {
            std::tm t{};
            t.tm_year = 126;
            t.tm_mon = 9;
            t.tm_mday = 5;
            return t;
        };
        for (const auto& s : std::vector<Section>{{"summary", &RegionalBuilder::summary},
                                                  {"method", &RegionalBuilder::method},
                                                  {"deaths", &RegionalBuilder::deaths},
                                                  {"reports", &RegionalBuilder::reports},
                                                  {"completeness", &RegionalBuilder::completeness},
                                                  {"checks", &RegionalBuilder::checks_by_district},
                                                  {"unusual", &RegionalBuilder::unusual},
                                                  {"conclusions", &RegionalBuilder::conclusions},
                                                  {"plan", &RegionalBuilder::plan}}) {
            std::string got = capture(b, [&](RegionalBuilder& x) { (x.*s.run)(); });
            // The list was empty before capture and must be empty again, which shows that the swap
            // back took place.
            EXPECT_TRUE(b.lines.empty());
            fs::path file = dir / (std::string(s.name) + "_" + lang + ".md");
            // In this mode nothing is compared: each golden is overwritten with the current text
            // and the loop goes on. A run without the variable is needed to check the result.
            if (update) {
                fs::create_directories(dir);
                corvane::base::write_file_atomic(file, got);
                continue;
            }
            // A missing golden ends the test at once, since there is nothing to read; a golden
            // that differs is only recorded, so one run reports every section that changed.
            ASSERT_TRUE(fs::exists(file)) << file;
            EXPECT_EQ(got, corvane::base::read_file(file)) << file;
        }
    }
}

// ---- look-ups -------------------------------------------------------------------

TEST_F(RhRegional, NamesListShortenedSafeAndCounted) {
    // The inputs that must be altered: both spellings of Centre, a pipe and a line break. A raw
    // pipe or break would split a Markdown table cell or row, so the pipe becomes the look-alike
    // U+2223 and the break a space.
    std::vector<std::string> eight = {"A Health Centre", "B Integrated Health Center", "C | D", "E\nF", "G", "H",
                                      "I", "J"};
    struct Case {
        std::vector<std::string> items;
        const char *en, *fr;
    };
    // Without a second argument the limit is six names: six are listed whole, seven give "and 1
    // more", eight give "and 2 more". Order and duplicates stay as given, as the Zulu case shows.
    for (const auto& c : std::vector<Case>{
             {{}, "", ""},
             {{"Zulu", "Alpha", "Zulu"}, "Zulu, Alpha, Zulu", "Zulu, Alpha, Zulu"},
             {{eight.begin(), eight.begin() + 6}, "A HC, B IHC, C \u2223 D, E F, G, H", "A HC, B IHC, C \u2223 D, E F, G, H"},
             {{eight.begin(), eight.begin() + 7}, "A HC, B IHC, C \u2223 D, E F, G, H and 1 more",
              "A HC, B IHC, C \u2223 D, E F, G, H et 1 autre"},
             {eight, "A HC, B IHC, C \u2223 D, E F, G, H and 2 more", "A HC, B IHC, C \u2223 D, E F, G, H et 2 autres"},
         }) {
        // names takes no language argument, so the words after the list follow the language set
        // here.
        i18n::set_lang("en");
        EXPECT_EQ(regional::names(c.items), c.en);
        i18n::set_lang("fr");
        EXPECT_EQ(regional::names(c.items), c.fr);
    }
    i18n::set_lang("en");
    // The limit can be given: 8 names less the 2 shown leaves 6 counted.
    EXPECT_EQ(regional::names(eight, 2), "A HC, B IHC and 6 more");
}

// Covers the look-ups that the sections draw on. A district name they do not know gives zeros or
// an empty list and not an exception, so callers need not test for it first.
TEST_F(RhRegional, LookUpsOfTheRegion) {
    const Results r = region();
    RegionalBuilder b(r, "en", "x");
    EXPECT_TRUE(b.regional());
    // by_district follows units; the facility of no district sits under "".
    std::vector<std::string> keys;
    for (const auto& [k, list] : b.by_district) keys.push_back(k);
    // The empty key comes last, so the container keeps the order in which the units bring their
    // districts and does not sort. Cendre is a district of the region but has no facility among
    // the units, hence no key.
    EXPECT_EQ(keys, (std::vector<std::string>{"Avel", "Brise", "Dorne", ""}));
    EXPECT_EQ(b.by_district.at("Avel").size(), 3u);
    // Addresses are compared: the lists hold pointers into the builder's own units, not copies and
    // not pointers into r. Growing or reordering b.units after construction would break them.
    EXPECT_EQ(b.by_district.at("Avel")[1], &b.units[1]);

    auto avel = b.district_reporting("Avel");
    EXPECT_EQ(std::tuple(avel.expected, avel.received, avel.on_time), std::tuple(9LL, 6LL, 5LL));
    // The names come back as stored, pipe and long form included. They are shortened and made fit
    // for a table only when printed, so this list can still be matched against unit names.
    EXPECT_EQ(avel.missing, (std::vector<std::string>{"Avel | Nord Health Center", "Avel Sud"}));
    auto none = b.district_reporting("Cendre");
    EXPECT_EQ(std::tuple(none.expected, none.received, none.on_time, none.missing.size()),
              std::tuple(0LL, 0LL, 0LL, std::size_t{0}));
    EXPECT_EQ(b.district_reporting("").expected, 0);  // Lone HC: no record

    EXPECT_EQ(b.empty_months("Dorne"), (std::vector<std::string>{"202607", "202608"}));  // a stored 0 is a value
    EXPECT_EQ(b.empty_months("Avel"), std::vector<std::string>{});
    // A district without facilities has no value in any month, so every month of the period counts
    // as empty.
    EXPECT_EQ(b.empty_months("Nowhere"), MONTHS);

    std::vector<std::string> urgent;
    for (const auto* u : b.urgent_units("Avel")) urgent.push_back(u->unit);
    EXPECT_EQ(urgent, (std::vector<std::string>{"Avel Integrated Health Centre", "Avel | Nord Health Center"}));
    EXPECT_TRUE(b.urgent_units("Nowhere").empty());

    // Priority: red for an urgent district; grey for no score, whatever the
    // class word; the class otherwise.
    EXPECT_EQ(b.district_priority(r.districts[0]), engine::RED);
    EXPECT_EQ(b.district_priority(r.districts[1]), engine::GREEN);
    EXPECT_EQ(b.district_class(r.districts[3]), engine::GREY);
    EXPECT_EQ(b.district_priority(r.districts[3]), engine::GREY);
}

TEST_F(RhRegional, TopCheckAndWorstFirst) {
    using engine::CheckShare;
    Results r = region();
    struct Case {
        std::vector<std::pair<const char*, CheckShare>> checks;
        std::optional<std::string> want;
    };
    // A check with a share of 0 or no share can never be the top one. The largest share wins: C1
    // at 33.3 beats X16 at 25, though each has one facility flagged. At equal shares the winner in
    // these cases is the id that sorts last as text: M2 over C5, X5 over M2, and X9 over X16
    // because "9" is above "1".
    for (const auto& c : std::vector<Case>{
             {{}, std::nullopt},
             {{{"C1", {0, 3, 0.0}}, {"C2", {0, 0, std::nullopt}}}, std::nullopt},
             {{{"C5", {1, 2, 50.0}}, {"M2", {2, 4, 50.0}}, {"C1", {1, 4, 25.0}}}, "M2"},
             {{{"M2", {1, 1, 100.0}}, {"X5", {1, 1, 100.0}}}, "X5"},
             {{{"X9", {1, 2, 50.0}}, {"X16", {1, 2, 50.0}}}, "X9"},
             {{{"C1", {1, 3, 100.0 / 3}}, {"X16", {1, 4, 25.0}}}, "C1"},
         }) {
        engine::DistrictResult d;
        for (const auto& [id, share] : c.checks) d.checks.set(id, share);
        RegionalBuilder b(r, "en", "x");
        auto top = b.top_check(d);
        // Stops the case when only one side has a value; past this point a top check implies a
        // wanted id, so reading *c.want below is valid.
        ASSERT_EQ(top.has_value(), c.want.has_value());
        if (top) EXPECT_EQ(top->id, *c.want);
    }
    // Scored first, lowest first, ties and the unscored by code point.
    r.districts.clear();
    for (auto [name, score] : std::vector<std::pair<const char*, std::optional<double>>>{
             {"zeta", 50.0}, {"Beta", 50.0}, {"Alpha", 72.0}, {"Ohne", std::nullopt}, {"Nul", 0.0},
             {"Eins", std::nullopt}}) {
        engine::DistrictResult d;
        d.district = name;
        d.score = score;
        r.districts.push_back(d);
    }
    RegionalBuilder b(r, "en", "x");
    std::vector<std::string> order;
    for (const auto* d : b.worst_districts()) order.push_back(d->district);
    // A score of 0 is a score, so Nul leads and is not put with the unscored. Beta precedes zeta
    // at 50 because capitals come before small letters by code point. Eins and Ohne, without a
    // score, close the list whatever their place in the input.
    EXPECT_EQ(order, (std::vector<std::string>{"Nul", "Beta", "zeta", "Alpha", "Eins", "Ohne"}));
    EXPECT_EQ(b.districts.front().district, "zeta");  // its own order kept
}

// ---- section 7 ---------------------------------------------------------------

namespace {

// The lines of the table whose caption begins with `caption`, header first.
std::vector<std::string> table_of(const std::vector<std::string>& lines, const std::string& caption) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // rfind with position 0 can match only at the start of the string, so it reads as "begins
        // with"; the tests below use it the same way.
        if (lines[i].rfind("*Table: " + caption, 0) != 0) continue;
        // The table starts right after its caption and ends at the first empty line. The separator
        // row is dropped, so index 0 is the header and data rows start at 1. A caption that is not
        // found gives an empty result, which some tests rely on to show that a table is absent.
        for (std::size_t j = i + 1; j < lines.size() && !lines[j].empty(); ++j)
            if (lines[j].rfind("|---", 0) != 0) out.push_back(lines[j]);
    }
    return out;
}

// A district with a name and perhaps a score. All else keeps its default, dq_class included: the
// class is not worked out from the score, so a test that needs a red or green district sets it by
// hand.
engine::DistrictResult bare(std::string name, std::optional<double> score = std::nullopt) {
    engine::DistrictResult d;
    d.district = std::move(name);
    d.score = score;
    return d;
}

}  // namespace

TEST_F(RhRegional, CheckBandsAndColumns) {
    using engine::CheckShare;
    Results r = region();
    auto d = bare("Solo", 60.0);
    // The share is set by hand and need not agree with the counts: C4 holds 1 of 10 beside 30.0
    // and prints 30% (1). Both colour and percentage come from the stored share. The colour is
    // taken before rounding, so 9.99 prints as 10% yet stays green, and 29.99 prints as 30% yet
    // stays yellow.
    d.checks.set("C1", CheckShare{1, 10, 9.99});
    d.checks.set("C2", CheckShare{1, 10, 10.0});
    d.checks.set("C3", CheckShare{1, 10, 29.99});
    d.checks.set("C4", CheckShare{1, 10, 30.0});
    d.checks.set("C5", CheckShare{2, 21, 200.0 / 21});  // 9.52: green, shown 10%
    d.checks.set("C6", CheckShare{8, 27, 800.0 / 27});  // 29.63: yellow, shown 30%
    // Zero and absent differ: M3 was assessed in five facilities and flagged in none, so it prints
    // a plain 0 without a colour; M5 was assessed nowhere and prints a dash.
    d.checks.set("M3", CheckShare{0, 5, 0.0});
    d.checks.set("M5", CheckShare{0, 0, std::nullopt});
    r.districts = {d};
    for (const char* lang : {"en", "fr"}) {
        i18n::set_lang(lang);
        RegionalBuilder b(r, lang, "x");
        b.checks_by_district();
        bool fr = std::string(lang) == "fr";
        auto t = table_of(b.lines, fr ? "Formations signalées" : "Facilities flagged");
        ASSERT_EQ(t.size(), 2u);
        EXPECT_EQ(t[0], "| District | C1 | C2 | C3 | C4 | C5 | C6 | M3 | M5 |");
        EXPECT_EQ(t[1], fr ? "| Solo | {{g}} \u2714 10\u202F% (1) | {{y}} ! 10\u202F% (1) | {{y}} ! 30\u202F% (1) | "
                             "{{r}} \u2716 30\u202F% (1) | {{g}} \u2714 10\u202F% (2) | {{y}} ! 30\u202F% (8) | 0 | \u2014 |"
                           : "| Solo | {{g}} \u2714 10% (1) | {{y}} ! 10% (1) | {{y}} ! 30% (1) | {{r}} \u2716 30% (1) | "
                             "{{g}} \u2714 10% (2) | {{y}} ! 30% (8) | 0 | \u2014 |");
        // The wide table needs a landscape page, so the section opens with one marker and closes
        // with the other. Without the closing marker the section after it would stay landscape.
        EXPECT_EQ(b.lines.front(), "[[PAGE:LANDSCAPE]]");
        EXPECT_EQ(b.lines[b.lines.size() - 2], "[[PAGE:PORTRAIT]]");
        // No cross-check flagged: no second table, the legend closes the section.
        EXPECT_TRUE(table_of(b.lines, fr ? "Contrôles croisés" : "Cross-checks").empty());
    }
    // No scored check carried anywhere: the district column alone and the
    // threshold sentence with its full stop.
    i18n::set_lang("en");
    r.districts = {bare("Solo"), bare("Duo")};
    RegionalBuilder b(r, "en", "x");
    b.checks_by_district();
    auto t = table_of(b.lines, "Facilities flagged");
    // Columns are made from the checks the districts hold, even one with nothing assessed, like M5
    // above. These two hold none, so only the name column is left. Neither has a score, so they
    // are listed by name, Duo first, against the order given.
    EXPECT_EQ(t, (std::vector<std::string>{"| District |", "| Duo |", "| Solo |"}));
    EXPECT_NE(std::find(b.lines.begin(), b.lines.end(), "Green below 10%, yellow 10\u201329%, red 30% and above. ."),
              b.lines.end());
}

TEST_F(RhRegional, CrossChecksSideBySide) {
    using engine::CheckShare;
    Results r = region();
    struct Case {
        int districts;
        std::vector<std::string> table;
    };
    auto row = [](const char* name) { return std::string(name) + " | X2 50% (1); X10 25% (1)"; };
    // Past one district the table is folded into two halves, filled downwards first. Five
    // districts need three rows: D1 to D3 on the left, D4 and D5 on the right, and the last
    // right-hand pair blank. A single district keeps the plain two-column form.
    for (const auto& c : std::vector<Case>{
             {1, {"| District | Checks flagged |", "| " + row("D1") + " |"}},
             {2,
              {"| District | Checks flagged | District | Checks flagged |", "| " + row("D1") + " | " + row("D2") + " |"}},
             {5,
              {"| District | Checks flagged | District | Checks flagged |", "| " + row("D1") + " | " + row("D4") + " |",
               "| " + row("D2") + " | " + row("D5") + " |", "| " + row("D3") + " |  |  |"}},
         }) {
        r.districts.clear();
        for (int i = 1; i <= c.districts; ++i) {
            // Scores rise with the number, so order by score and order by name agree, and the
            // layout expected above does not depend on which is used.
            auto d = bare("D" + std::to_string(i), 50.0 + i);
            // X10 is set before X2 on purpose: neither insertion order nor text order, which also
            // puts X10 first, would give the cell expected above.
            d.checks.set("X10", CheckShare{1, 4, 25.0});
            d.checks.set("X2", CheckShare{1, 2, 50.0});
            d.checks.set("X7", CheckShare{0, 2, 0.0});  // assessed, none flagged: not listed
            r.districts.push_back(d);
        }
        i18n::set_lang("en");
        RegionalBuilder b(r, "en", "x");
        b.checks_by_district();
        EXPECT_EQ(table_of(b.lines, "Cross-checks flagged outside the score"), c.table) << c.districts;
        // The legend: X2 before X10 (catalogue order), X7 left out.
        auto legend = std::find_if(b.lines.begin(), b.lines.end(), [](const auto& l) { return l.rfind("X2 ", 0) == 0; });
        // The iterator is read several times below, so a missing legend has to end the test here.
        ASSERT_NE(legend, b.lines.end());
        EXPECT_NE(legend->find("; X10 "), std::string::npos);
        EXPECT_EQ(legend->find("X7"), std::string::npos);
        EXPECT_EQ(legend->back(), '.');
        EXPECT_EQ(*(legend + 2), "[[PAGE:PORTRAIT]]");
    }
}

// ---- section 1.2 -------------------------------------------------------------

namespace {

// Keeps the first half of each item, its text, and drops the second, which these tests do not
// check.
std::vector<std::string> texts_of(const std::vector<std::pair<std::string, std::string>>& items) {
    std::vector<std::string> out;
    for (const auto& i : items) out.push_back(i.first);
    return out;
}

}  // namespace

TEST_F(RhRegional, RecommendationThresholdsAndTies) {
    using engine::CheckShare;
    i18n::set_lang("en");
    Results r = region();
    // Four checks each in two districts: the three lowest ids; a share of
    // exactly 30 counts, 29.99 and an absent share do not.
    auto a = bare("Ash", 90.0), b_ = bare("Birch", 85.0), c = bare("Cedar", 95.0);
    for (auto* d : {&a, &b_}) {
        // Share, count and districts are equal for all four, so only the id can decide. Ids
        // compare as text here, giving C9, M1, X10, X2; the list stops at three, so X2 is the one
        // dropped. In the section 7 tables X2 stands before X10 instead.
        for (const char* id : {"X2", "X10", "M1", "C9"}) d->checks.set(id, CheckShare{3, 10, 30.0});
    }
    c.checks.set("C1", CheckShare{3, 10, 29.99});
    c.checks.set("C2", CheckShare{0, 0, std::nullopt});
    r.districts = {a, b_, c};
    RegionalBuilder b(r, "en", "x");
    auto items = texts_of(b.region_items());
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].rfind("**C9 ", 0), 0u) << items[0];
    EXPECT_EQ(items[1].rfind("**M1 ", 0), 0u) << items[1];
    EXPECT_EQ(items[2].rfind("**X10 ", 0), 0u) << items[2];
    // Birch has the lower score but is named second, so the districts inside a check's
    // recommendation are not listed worst first. Cedar is missing because its shares stay under
    // 30.
    EXPECT_NE(items[0].find("in 2 district(s): Ash, Birch. "), std::string::npos);

    // Reports received: 79.6 shows 80%, exactly 80 and nothing expected are
    // not listed, equal rates by name.
    struct Rep {
        const char* district;
        long long expected, received;
    };
    r = region();
    r.districts.clear();
    r.units.clear();
    // Districts, units and reporting are emptied together. Reporting is looked up through the
    // units, so leftovers of the fixture would add reports to the rates below.
    r.reporting = {};
    for (const auto& rep : std::vector<Rep>{{"Oak", 1000, 796}, {"Elm", 10, 8}, {"Yew", 0, 0}, {"Fir", 4, 2},
                                            {"Ash", 2, 1}}) {
        r.districts.push_back(bare(rep.district, 90.0));
        auto u = unit(std::string(rep.district) + " HC", rep.district, 90.0, engine::REPORTED, 100);
        r.units.push_back(u);
        // The record is stored under the unit's name, the key by which its district finds it. With
        // one facility per district, the facility's rate is the district's.
        r.reporting.set(u.unit, report(rep.expected, rep.received, rep.received));
    }
    RegionalBuilder low(r, "en", "x");
    // Lowest rate first: Ash 1 of 2 and Fir 2 of 4 are both 50, then Oak with 796 of 1000. The
    // limit is applied to 79.6, before rounding, which is why a line headed "below 80%" can show
    // 80%.
    EXPECT_EQ(texts_of(low.region_items()),
              std::vector<std::string>{"**RMA reports received below 80%**: Ash 50%, Fir 50%, Oak 80%. Obtain the "
                                       "missing reports (section 5)."});
    i18n::set_lang("fr");
    RegionalBuilder low_fr(r, "fr", "x");
    EXPECT_EQ(texts_of(low_fr.region_items()),
              std::vector<std::string>{"**RMA reçus sous 80 %** : Ash 50\u202F%, Fir 50\u202F%, Oak 80\u202F%. Obtenir "
                                       "les rapports manquants (section 5)."});
}

TEST_F(RhRegional, RecommendationsOfDeaths) {
    i18n::set_lang("en");
    Results r = region();
    // Eight facilities awaiting review in one district: six names and 2 more.
    std::vector<engine::UnitResult> many;
    for (int i = 1; i <= 8; ++i) {
        auto u = unit("Fac " + std::to_string(i) + " Health Centre", "Avel", 90.0, engine::REPORTED, 100);
        // D8 stands at 100 and only D7 is absent, yet the facility is still listed as awaiting:
        // one of the two being absent is enough when the window holds a maternal death.
        u.mpdsr = mpdsr({{"maternal_deaths_window", 1}, {"D7", std::nullopt}, {"D8", 100}});
        many.push_back(u);
    }
    r.units = many;
    r.reporting = {};
    auto avel = r.districts[0];
    // The eight facilities go both into the region's units, from which by_district is built, and
    // into the district's own list, so that the two sources agree.
    avel.facilities = many;
    // Perinatal: counted with D9 absent or below 100; not at 100, nor with no death.
    auto p1 = bare("P-absent", 70.0), p2 = bare("P-full", 60.0), p3 = bare("P-zero", 65.0);
    p1.mpdsr = mpdsr({{"perinatal_deaths", 2}});
    p2.mpdsr = mpdsr({{"perinatal_deaths", 2}, {"D9", 100}});
    p3.mpdsr = mpdsr({{"perinatal_deaths", 0}, {"D9", 0}});
    // Without this, checks carried over from the fixture could add recommendations of their own to
    // the list whose first three places are compared below.
    avel.checks = {};
    r.districts = {avel, p1, p2, p3};
    RegionalBuilder b(r, "en", "x");
    auto items = texts_of(b.region_items());
    ASSERT_GE(items.size(), 3u);
    // Eight facilities and the limit of six names give "and 2 more"; the long form Health Centre
    // is shortened on the way.
    EXPECT_EQ(items[0],
              "**Avel**: maternal death awaiting notification or review at Fac 1 HC, Fac 2 HC, Fac 3 HC, Fac 4 HC, "
              "Fac 5 HC, Fac 6 HC and 2 more. Confirm notification, record the death and hold the review within 7 "
              "days.");
    // Worst first: Avel (44.5) before P-absent (70).
    EXPECT_EQ(items[1].rfind("**Perinatal deaths not fully reviewed** in Avel, P-absent. ", 0), 0u) << items[1];
    // The score of a red district; the unscored one is never red.
    EXPECT_EQ(items[2].rfind("**Avel**: data quality score 44.5 (red); 1 of 8 facilities red.", 0), 0u) << items[2];

    // Nothing to recommend: an empty list, and the sentence in the summary.
    r = region();
    r.units.clear();
    r.reporting = {};
    r.districts = {bare("Calm", 95.0)};
    // bare leaves the class at its default, so green is set here to make sure that no rule for red
    // districts applies.
    r.districts[0].dq_class = engine::GREEN;
    RegionalBuilder calm(r, "en", "x");
    EXPECT_TRUE(calm.region_items().empty());
    calm.summary();
    auto it = std::find(calm.lines.begin(), calm.lines.end(), "No urgent action was found.");
    // The checks below step up to three lines past this iterator, so the sentence must have been
    // found first.
    ASSERT_NE(it, calm.lines.end());
    EXPECT_EQ(*(it + 1), "");
    EXPECT_EQ(*(it + 2), "");
    EXPECT_EQ((it + 3)->rfind("> Each district's facility-level detail is in its own district report.", 0), 0u);
}

// ---- Annex A and section 10 ---------------------------------------------------

TEST_F(RhRegional, PlanOrderAlertsAndEmpty) {
    using engine::CheckShare;
    i18n::set_lang("en");
    Results r = region();
    // Non-urgent districts: red, then unscored, yellow, green; lower score
    // first inside a class. Avel (urgent) leads whatever its class.
    auto red_high = bare("R2", 41.5), red_low = bare("R1", 38.0), grey = bare("G0"), yellow = bare("Y1", 60.0),
         green = bare("A1", 90.0);
    red_high.dq_class = red_low.dq_class = engine::RED;
    yellow.dq_class = engine::YELLOW;
    green.dq_class = engine::GREEN;
    grey.dq_class = engine::RED;  // no score: never red
    // Avel keeps the facilities, deaths and reporting of the fixture, which r.units and
    // r.reporting still hold. They make it urgent, while the class and score set here would place
    // it last.
    auto avel = r.districts[0];
    avel.dq_class = engine::GREEN;
    avel.score = 95.0;
    // Five alerts on the green district: three listed (most flagged, then
    // the larger share, then the id as text) and the two others counted.
    for (auto [id, share] : std::vector<std::pair<const char*, CheckShare>>{{"X2", {2, 4, 50.0}},
                                                                             {"X10", {2, 4, 50.0}},
                                                                             {"C1", {2, 2, 100.0}},
                                                                             {"M1", {5, 10, 50.0}},
                                                                             {"C2", {3, 10, 30.0}},
                                                                             {"C3", {3, 10, 29.9}}})
        green.checks.set(id, share);
    // One alert each, so each of these districts yields one row and the order of rows is the order
    // of districts.
    for (auto* d : {&red_high, &red_low, &grey, &yellow}) d->checks.set("C4", CheckShare{1, 2, 50.0});
    avel.checks = {};
    // Given almost in reverse of the order expected, so the plan has to sort and cannot pass by
    // keeping its input.
    r.districts = {green, yellow, grey, red_high, red_low, avel};
    RegionalBuilder b(r, "en", "x");
    b.plan();
    auto t = table_of(b.lines, "Action plan by district");
    std::vector<std::string> rows(t.begin() + 1, t.end());
    // Cells are counted from the first " | ", so the row number is skipped: in "| 1 | Avel |
    // Urgent | Reports" index 0 is the district, 1 the priority and 2 the problem. The pipe
    // look-alike inside a facility name does not match the separator, so it does not shift the
    // count.
    auto cell = [](const std::string& row, int i) {
        std::size_t at = 0;
        for (int k = 0; k <= i; ++k) at = row.find(" | ", at) + 3;
        return row.substr(at, row.find(" | ", at) - at);
    };
    std::vector<std::string> order;
    for (const auto& row : rows) order.push_back(cell(row, 0) + ":" + cell(row, 2));
    // An urgent district has one row per kind of problem: deaths first, then missing reports, then
    // red facilities. The three Avel rows keep that order.
    EXPECT_EQ(order, (std::vector<std::string>{
                         "Avel:Maternal death needing follow-up: Avel IHC, Avel \u2223 Nord HC",
                         "Avel:Reports missing: Avel \u2223 Nord HC, Avel Sud", "Avel:Red facilities: Avel IHC",
                         "R1:C4 at 50% of facilities (1)", "R2:C4 at 50% of facilities (1)",
                         "G0:C4 at 50% of facilities (1)", "Y1:C4 at 50% of facilities (1)",
                         "A1:M1 at 50% of facilities (5)", "A1:C2 at 30% of facilities (3)",
                         "A1:C1 at 100% of facilities (2)", "A1:2 more check(s): section 7"}));
    EXPECT_EQ(rows[0].rfind("| 1 | Avel | {{r}} \u2716 Urgent | ", 0), 0u);
    // Row numbers run on through the whole plan and do not restart with a district: three rows for
    // Avel, one for R1, so R2 is number 5.
    EXPECT_EQ(rows[4].rfind("| 5 | R2 | {{r}} \u2716 Red | ", 0), 0u);
    // The stored class of G0 is red, but the label follows the missing score and reads "Not
    // scored".
    EXPECT_EQ(rows[5].rfind("| 6 | G0 | {{n}} \u2013 Not scored | ", 0), 0u);
    EXPECT_NE(rows.back().find("| See section 7 |   |   |   |   |"), std::string::npos);

    // No district with anything to act on.
    r = region();
    r.units.clear();
    r.reporting = {};
    r.districts = {bare("Calm", 95.0)};
    RegionalBuilder calm(r, "fr", "x");
    i18n::set_lang("fr");
    calm.plan();
    // No portrait marker closes the annex, unlike section 7, because it is the last section of the
    // document and nothing after it needs the page turned back.
    EXPECT_EQ(calm.lines, (std::vector<std::string>{"[[PAGE:LANDSCAPE]]", "",
                                                    "## Annexe A. Plan d\u2019actions par district (à compléter)", "",
                                                    "Aucun district ne demande d'action.", ""}));
}

// Section 5 keeps its short list of the facilities with a report missing;
// the action plan names every one of them, with the months not sent.
TEST_F(RhRegional, EveryMissingReportIsNamedInThePlan) {
    for (const bool fr : {false, true}) {
        SCOPED_TRACE(fr ? "fr" : "en");
        Results r = region();
        std::vector<std::string> extra;
        for (int i = 1; i <= 7; ++i) {
            // Seven more facilities join the two of the fixture that already miss a report, nine
            // in all: three over the limit of six names, so a shortened list and a full one cannot
            // look alike.
            auto u = unit("Avel P" + std::to_string(i), "Avel", 90.0, rh::engine::REPORTED, 100);
            r.units.push_back(u);
            r.reporting.set(u.unit, report(3, 2, 2, {"202607"}));
            extra.push_back(u.unit);
        }
        RegionalBuilder b(r, fr ? "fr" : "en", "x");
        i18n::set_lang(fr ? "fr" : "en");
        b.reports();
        std::string section;
        for (const auto& line : b.lines) section += line + "\n";
        // Nine facilities: six named, three counted.
        EXPECT_NE(section.find(fr ? " et 3 autres" : " and 3 more"), std::string::npos) << section;
        // Sections append, so section 5 has to be removed first; otherwise its shortened list
        // would be part of the text taken for the plan.
        b.lines.clear();
        b.plan();
        std::string plan;
        for (const auto& line : b.lines) plan += line + "\n";
        const std::size_t at = plan.find(fr ? "Rapports manquants : " : "Reports missing: ");
        ASSERT_NE(at, std::string::npos) << plan;
        // Only the one cell is searched, since " more" may rightly stand elsewhere in the plan, as
        // in the row that counts further checks.
        const std::string cell = plan.substr(at, plan.find(" | ", at) - at);
        // The two facilities of the fixture, then the first, a middle one and the last of those
        // added: a list cut at six names would lose at least one of them.
        for (const std::string name : {"Avel \u2223 Nord HC", "Avel Sud", "Avel P1", "Avel P4", "Avel P7"})
            EXPECT_NE(cell.find(name), std::string::npos) << name << "\n" << cell;
        EXPECT_EQ(cell.find(fr ? " autre" : " more"), std::string::npos) << cell;
    }
    // The language is set apart from the builder and outlasts it, so it is put back to English for
    // whatever runs next.
    i18n::set_lang("en");
}

TEST_F(RhRegional, ConclusionsMeanAndRedDistricts) {
    Results r = region();
    struct Case {
        std::vector<std::pair<std::optional<double>, std::string_view>> scores;
        const char *en, *fr;
    };
    // The mean takes the scored districts only: 40, 90 and 20 give 50.0, with the unscored one
    // left out of sum and count; with no score at all it is a dash. The mean of 72.0 and 72.5 is
    // 72.25 and prints 72.2, the half going to the even digit. A red class without a score does
    // not put D3 among the red districts.
    for (const auto& c : std::vector<Case>{
             {{{72.0, engine::YELLOW}, {72.5, engine::YELLOW}}, "72.2. Districts in red: none.", "72,2. Districts en rouge : aucun."},
             {{{80.0, engine::GREEN}, {60.0, engine::YELLOW}, {70.0, engine::YELLOW}}, "70.0. Districts in red: none.",
              "70,0. Districts en rouge : aucun."},
             {{{std::nullopt, engine::RED}, {std::nullopt, engine::GREY}}, "\u2014. Districts in red: none.",
              "\u2014. Districts en rouge : aucun."},
             {{{40.0, engine::RED}, {90.0, engine::GREEN}, {std::nullopt, engine::RED}, {20.0, engine::RED}},
              "50.0. Districts in red: D1, D4.", "50,0. Districts en rouge : D1, D4."},
         }) {
        r.districts.clear();
        for (const auto& [score, cls] : c.scores) {
            // The name comes from the position, read before the push: the first district is D1,
            // and the fourth case expects its red ones as D1 and D4.
            auto d = bare("D" + std::to_string(r.districts.size() + 1), score);
            d.dq_class = cls;
            r.districts.push_back(d);
        }
        for (const char* lang : {"en", "fr"}) {
            i18n::set_lang(lang);
            RegionalBuilder b(r, lang, "x");
            b.conclusions();
            bool fr = std::string(lang) == "fr";
            auto t = table_of(b.lines, fr ? "Synthèse des constats" : "Summary of findings");
            ASSERT_EQ(t.size(), 2u);
            std::string want = std::string(fr ? "Score moyen des districts " : "Mean district score ") + (fr ? c.fr : c.en);
            EXPECT_NE(t[1].find(want), std::string::npos) << t[1];
            EXPECT_NE(t[1].find(fr ? "Tenir une séance de validation" : "Hold a validation session"), std::string::npos);
            EXPECT_EQ(b.lines[1], "");
        }
    }
}

// ---- what a region without data shows -----------------------------------------------

TEST_F(RhRegional, EmptyRegionAndMissingData) {
    i18n::set_lang("en");
    Results r = region();
    r.districts.clear();
    r.units.clear();
    r.outliers.clear();
    // Only these four are emptied. The totals and death figures of the region itself stay, and the
    // last part of the test needs them: section 4 still has a regional summary to print although
    // no district is left.
    r.reporting = {};
    RegionalBuilder b(r, "en", "x");
    EXPECT_TRUE(b.regional());  // a regional builder, even with no district
    b.summary();
    // Tiles: no district, "not held", zero counts, tile 7 neutral.
    EXPECT_EQ(b.lines[2].rfind("| {{n}} **0 / 0**<br>districts / facilities reviewed | {{n}} **not held**<br>RMA "
                               "reports received | {{n}} **\u2014**<br>",
                               0),
              0u)
        << b.lines[2];
    EXPECT_NE(b.lines[4].find("{{n}} **0 / 0 / 0 / 0**<br>facilities red"), std::string::npos);
    // Most tiles turn neutral without data, but a count of 0 impossible values keeps its green
    // mark.
    EXPECT_NE(b.lines[4].find("{{g}} \u2714 **0**<br>facilities with impossible values"), std::string::npos);
    // The district table keeps its caption, header and paragraph.
    auto t = table_of(b.lines, "Data quality by district");
    // One line means the header alone: the caption was found and no district row follows.
    EXPECT_EQ(t.size(), 1u);

    struct Empty {
        void (RegionalBuilder::*run)();
        std::vector<std::string> want;
    };
    for (const auto& e : std::vector<Empty>{
             {&RegionalBuilder::reports,
              {"## 5. Report submission by district", "",
               "> Report submission could not be checked: the store holds no facility-level RMA reporting rates for "
               "Quarter 3 2026. Fetch the period again.",
               ""}},
             {&RegionalBuilder::unusual,
              {"## 8. Outliers by district", "", "No value is far from its facility's usual level.", ""}},
         }) {
        b.lines.clear();
        (b.*e.run)();
        // The whole list is compared, blank lines included, so an extra table or a missing closing
        // blank line fails as well as a changed sentence.
        EXPECT_EQ(b.lines, e.want);
    }
    // Deaths held but no district with one: the region's summary, then one
    // sentence under 4.2.
    b.lines.clear();
    b.deaths();
    // size() is unsigned: with fewer than two lines the subtraction below would wrap round to a
    // huge index.
    ASSERT_GE(b.lines.size(), 2u);
    EXPECT_EQ(b.lines[b.lines.size() - 2],
              "No district reported a maternal death, a stillbirth, an early neonatal death, a weekly notification or "
              "a review in this period.");
    EXPECT_EQ(table_of(b.lines, "Deaths, notification and review by district").size(), 0u);
}

TEST_F(RhRegional, DeathRowsOrderAndOmitted) {
    i18n::set_lang("en");
    Results r = region();
    // Equal maternal counts go by the period's perinatal deaths, then by
    // name; an absent maternal count sorts as 0.
    auto a = bare("b-low"), b_ = bare("B-high"), c = bare("a-none"), quiet1 = bare("Q1"), quiet2 = bare("Q2"),
         quiet3 = bare("Q3");
    // Maternal deaths decide first, so a-none comes last despite its 9 perinatal deaths. B-high
    // and b-low tie on 1 maternal death, and 4 perinatal deaths against 1 put B-high ahead.
    a.mpdsr = mpdsr({{"maternal_deaths_window", 1}, {"perinatal_deaths", 1}});
    b_.mpdsr = mpdsr({{"maternal_deaths_window", 1}, {"perinatal_deaths", 4}});
    c.mpdsr = mpdsr({{"perinatal_deaths", 9}});
    // bare gives no totals, so each district receives a set of values made by the rules, with no
    // count entered in it.
    for (auto* d : {&a, &b_, &c, &quiet1, &quiet2, &quiet3}) d->totals = results().rules.values();
    for (auto* d : {&quiet1, &quiet2, &quiet3}) d->mpdsr = mpdsr({});
    r.districts = {a, b_, c, quiet1, quiet2, quiet3};
    RegionalBuilder b(r, "en", "x");
    b.deaths();
    auto t = table_of(b.lines, "Deaths, notification and review by district");
    // The header and three rows: the quiet districts have no event and are left out, and the
    // closing sentence must account for all three.
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[1].rfind("| **B-high** |", 0), 0u);
    EXPECT_EQ(t[2].rfind("| **b-low** |", 0), 0u);
    EXPECT_EQ(t[3].rfind("| a-none |", 0), 0u);  // no maternal death: not bold
    // Three not shown: the plural sentence between the first and second;
    // no three-part sentence when every perinatal cell is whole or a dash.
    EXPECT_EQ(b.lines[b.lines.size() - 2],
              "The table lists only districts with a maternal death, a stillbirth, an early neonatal death, a weekly "
              "notification or a review. 3 districts with none of these are not in this table. A blank is \"not "
              "reported\" or a dash, never 0. Districts with a maternal death are in bold.");
}

TEST_F(RhRegional, QualityRowsOnePerDistrict) {
    Results r = region();
    RegionalBuilder b(r, "en", "x");
    auto [rows, heading] = b.quality_rows();
    EXPECT_EQ(heading, "District");
    std::vector<std::string> order;
    for (const auto& row : rows) order.push_back(row.name);
    // Ascending name, the facility of no district under "" first; Avel Sud
    // (no data) still brings its expected and missing reports, but not its
    // completeness: a district's is section 6's, over the facilities of
    // its own grid.
    EXPECT_EQ(order, (std::vector<std::string>{"", "Avel", "Brise", "Dorne"}));
    EXPECT_EQ(rows[1].expected, 9);
    EXPECT_EQ(rows[1].received, 6);
    EXPECT_EQ(rows[1].facilities, 2);
    // A plain mean of facility percentages over the two facilities counted: (100 + 79.9) / 2 =
    // 89.95. The 9 expected reports above still include the third facility, so the columns of one
    // row can rest on different numbers of facilities.
    EXPECT_DOUBLE_EQ(*rows[1].completeness(), (100 + 79.9) / 2);
    EXPECT_DOUBLE_EQ(*rows[2].completeness(), (100 + 80) / 2.0);
    EXPECT_DOUBLE_EQ(*rows[3].completeness(), 50);
    for (const auto& d : r.districts) {
        // Ties the row to the list of completeness shares, so that the two places cannot count
        // different facilities for one district. A district without a row is passed over.
        const auto shares = b.completeness_shares(d);
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& q) { return q.name == d.district; });
        if (row == rows.end()) continue;
        EXPECT_EQ(row->facilities, static_cast<long long>(shares.size())) << d.district;
    }
    i18n::set_lang("fr");
    EXPECT_EQ(b.quality_rows().second, "District");
    i18n::set_lang("en");
}

TEST_F(RhRegional, OutlineOfTheRegionalDocument) {
    const Results r = region();
    for (const char* lang : {"en", "fr"}) {
        i18n::set_lang(lang);
        RegionalBuilder b(r, lang, "x");
        const auto& lines = b.build();
        // build returns a reference to the builder's own list and not a copy, so the lines it
        // gives are valid only as long as the builder lives and its list is not changed.
        EXPECT_EQ(&lines, &b.lines);
        EXPECT_EQ(lines[0], std::string("# ") + (std::string(lang) == "fr"
                                                     ? "REVUE DE LA QUALITÉ DES DONNÉES ET DE LA PERFORMANCE EN SANTÉ "
                                                       "DE LA REPRODUCTION"
                                                     : "REPRODUCTIVE HEALTH DATA QUALITY AND PERFORMANCE REVIEW"));
        EXPECT_EQ(lines[1], "");
        std::vector<std::string> sections;
        // Keeps the first word after "## ": "## 5. Report submission" gives "5." and "## Annex A.
        // Action plan" gives "Annex". In a heading of one word, find returns npos, and the length
        // is then so large that substr takes all the rest.
        for (const auto& l : lines)
            if (l.rfind("## ", 0) == 0) sections.push_back(l.substr(3, l.find(' ', 3) - 3));
        std::vector<std::string> want = {std::string(lang) == "fr" ? "Abréviations" : "Abbreviations",
                                         "1.", "4.", "5.", "6.", "7.", "8.", "10.",
                                         std::string(lang) == "fr" ? "Annexe" : "Annex"};
        // Sections 2, 3 and 9 are the district builder's.
        std::vector<std::string> mine;
        for (const auto& s : sections)
            if (s != "2." && s != "3." && s != "9.") mine.push_back(s);
        EXPECT_EQ(mine, want);
        // Section 2 closes on the regional paragraph, before section 3 or 4.
        auto regional_level = std::find_if(lines.begin(), lines.end(), [](const auto& l) {
            return l.rfind("**Regional level.**", 0) == 0 || l.rfind("**Niveau régional.**", 0) == 0;
        });
        ASSERT_NE(regional_level, lines.end());
        // Two lines on, past the blank one, the next heading has to start, so nothing may be added
        // to section 2 after the regional paragraph.
        EXPECT_EQ((regional_level + 2)->rfind("## ", 0), 0u);
        // The district document's own sections 5 and 7 are not run.
        std::string all = joined(lines);
        EXPECT_EQ(all.find("Reporting completeness and timeliness"), std::string::npos);
        EXPECT_EQ(all.find("Data coherence checks"), std::string::npos);
    }
}

// ---- the Word document -----------------------------------------------------------

TEST_F(RhRegional, WordDocumentOfTheRegion) {
    const Results r = region();
    for (const char* lang : {"en", "fr"}) {
        // The clock is fixed at 2 October 2026, so dates in the document do not depend on the day
        // of the run. The result maps each format to the path written, and the checks below read
        // both the Word file and its Markdown.
        auto out = rh::document::write(r, lang, "", "", "docx", {.clock = [] {
                                                                      std::tm t{};
                                                                      t.tm_year = 126;
                                                                      t.tm_mon = 9;
                                                                      t.tm_mday = 2;
                                                                      return t;
                                                                  }});
        bool fr = std::string(lang) == "fr";
        fs::path docx = corvane::base::path_from(out.at("docx"));
        EXPECT_EQ(docx.filename(), std::string("RH_DQ_REGION_2026Q3_") + lang + ".docx");
        std::string md = corvane::base::read_file(corvane::base::path_from(out.at("markdown")));
        EXPECT_NE(md.find(fr ? "## 5. Transmission des rapports par district" : "## 5. Report submission by district"),
                  std::string::npos);
        corvane::base::copy_file_replacing(docx, corvane::testing::output_dir("rh") / docx.filename());
        corvane::testing::ooxml::Xml body(docx, "word/document.xml");
        // Word keeps page settings at the end of the part they govern, so a paragraph's
        // orientation is found in the first sectPr after it. The paragraph with the TOC field is
        // skipped because it repeats the headings. The text is placed between single quotes in the
        // XPath, so it must not contain a straight apostrophe.
        auto after = [&](const std::string& text) {
            // The first paragraph past the contents list holding the text.
            return body.str("string((//w:p[not(.//w:instrText[contains(., 'TOC')])][contains(., '" + text +
                            "')]/following::w:sectPr)[1]/w:pgSz/@w:orient)");
        };
        // An empty answer means that the sectPr has no orient attribute, and portrait is the
        // default.
        EXPECT_EQ(after(fr ? "6. Complétude" : "6. Completeness"), "");  // portrait
        EXPECT_EQ(after(fr ? "7. Où sont les problèmes" : "7. Where the problems are"), "landscape");
        EXPECT_EQ(after(fr ? "Contrôles croisés signalés hors score" : "Cross-checks flagged outside the score"),
                  "landscape");
        EXPECT_EQ(after(fr ? "8. Valeurs aberrantes par district" : "8. Outliers by district"), "");
        EXPECT_EQ(after(fr ? "Annexe A. Plan" : "Annex A. Action plan"), "landscape");
        // The last sectPr governs the end of the document, which is the annex, so the file closes
        // on a landscape page.
        EXPECT_EQ(body.str("string((//w:sectPr)[last()]/w:pgSz/@w:orient)"), "landscape");
        std::string all = body.str("string(/)");
        EXPECT_NE(all.find(fr ? "Région du Basmarche \u00B7 " : "Lowmarch Region \u00B7 "), std::string::npos);
        // Headers are separate parts of the archive, not text of document.xml, so they are all
        // joined before the region's name is looked for.
        std::string headers;
        for (const auto& name : corvane::testing::ooxml::zip_names(docx))
            if (name.rfind("word/header", 0) == 0)
                headers += corvane::testing::ooxml::Xml(docx, name).str("string(/)");
        EXPECT_NE(headers.find(fr ? "\u2013 Région du Basmarche \u2013" : "\u2013 Lowmarch Region \u2013"),
                  std::string::npos)
            << headers;
        // A facility name with "|" stays in its cell.
        EXPECT_NE(all.find("Avel \u2223 Nord HC"), std::string::npos);
    }
}

// Section 3: one row per district, the region's aggregate row, no
// impossible-value mark (Avel's facilities have hard flags).
TEST_F(RhRegional, PerformanceRowsAreDistricts) {
    const Results r = region();
    for (const char* lang : {"en", "fr"}) {
        i18n::set_lang(lang);
        RegionalBuilder b(r, lang, "RH_DQ_REGION_2026Q3");
        b.performance();
        std::string all = joined(b.lines);
        // A run with this variable set, to any value, prints the section in both languages; the
        // checks are the same with or without it.
        if (std::getenv("CORVANE_SHOW")) std::cout << all;
        EXPECT_EQ(all.rfind("## 3. ", 0), 0u);
        EXPECT_EQ(all.find("\u2020"), std::string::npos);
        // Avel Sud is a facility, so its name here would mean that the table had fallen back to
        // one row per facility.
        EXPECT_EQ(all.find("Avel Sud"), std::string::npos);
        EXPECT_NE(all.find(std::string("| **") + (std::string(lang) == "fr" ? "Région" : "Region") + "**"),
                  std::string::npos);
        // Cendre is expected too, though it has no facility among the units: the rows come from
        // the region's districts and not from by_district.
        for (const char* d : {"| Avel |", "| Brise |", "| Cendre |", "| Dorne |"})
            EXPECT_NE(all.find(d), std::string::npos) << d;
    }
}
