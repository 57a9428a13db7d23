// Section 3 of the review document on small hand-made rows: golden Markdown
// of every subsection in both languages for a district, a region, a district
// of zeros and an empty one; the cells, the orderings and the local texts;
// and the same lines and chart bytes when the section runs twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/files.hpp"
#include "core/i18n.hpp"
#include "plot/colour.hpp"
#include "plot/png.hpp"
#include "products/rh/charts.hpp"
#include "products/rh/document.hpp"
#include "products/rh/engine/engine.hpp"
#include "products/rh/performance_section.hpp"
#include "products/rh_document/fixture.hpp"
#include "support/support.hpp"

namespace document = corvane::products::rh::document;
namespace engine = corvane::products::rh::engine;
namespace perf = corvane::products::rh::performance_section;
namespace review = corvane::products::rh::review;
namespace variables = corvane::products::rh::variables;
namespace i18n = corvane::core::i18n;
namespace fs = std::filesystem;
using corvane::products::rh::Values;
using perf::PerfRow;

namespace {

using Figures = std::vector<std::pair<std::string_view, double>>;

struct Unit {
    std::string name;
    Figures figures;
    bool surgery = false;
    bool flagged = false;
};

// A row as a builder makes it, from the engine's own functions; `aggregate`
// bands it as the engine bands a district row.
PerfRow row(const variables::Rules& rules, const Unit& u, bool aggregate = false) {
    Values v = rules.values();
    for (const auto& [name, value] : u.figures) v.set(name, value);
    auto p = engine::performance(v, rules);
    auto bands = engine::performance_bands(p, u.surgery, rules, aggregate);
    auto score = engine::performance_score(p, u.surgery, rules, std::nullopt);
    return {u.name, p, bands, v, score, engine::dq_class(score, rules), u.flagged, u.surgery};
}

// The scope's totals: each figure summed over the rows, blank where every
// row is blank.
Values sum(const variables::Rules& rules, const std::vector<PerfRow>& rows) {
    Values out = rules.values();
    for (std::size_t i = 0; i < out.size(); ++i) {
        for (const auto& r : rows) {
            double x = r.totals.at(i);
            if (std::isnan(x)) continue;
            double held = out.at(i);
            out.set_at(i, std::isnan(held) ? x : held + x);
        }
    }
    return out;
}

struct Case {
    const char* name;
    std::vector<Unit> units;
    bool regional = false;
    std::optional<int> larc_target{};
};

// Facilities chosen so that every sentence of a district document shows:
// an impossible LLIN, IPTp3 and AMTSL count, a low ANC4, a caesarean rate
// above the threshold, a theatre without a caesarean value and one at zero,
// a mother who is all zeros, a drop at 6 weeks, a conversion above 100, a
// facility with methods all 0, one flagged facility.
Case district() {
    return {"district",
            {{"Alpha Integrated Health Centre",
              {{"ANC1", 200}, {"ANC4", 90}, {"LLIN_DISTRIBUTED", 210}, {"IPT3", 201}, {"DELIVERIES_HF", 40},
               {"DELIVERIES_COMMUNITY", 10}, {"AMTSL", 45}, {"CAESAREAN", 0}, {"OBST_COMPLICATIONS", 4},
               {"EBF_COUNSEL_48H", 30}, {"PNC_6_10_DAYS", 20}, {"PNC_6_WEEKS", 10}, {"MOTHER_STAY_48H", 44},
               {"PNC_NEWBORN_48H", 30}, {"PNC_NEWBORN_6_10", 20}, {"FP_VISITS", 10}, {"FP_COUNSELLED", 8},
               {"FP_NEW_ACCEPTORS", 12}, {"FP_PROGESTIN_PILL", 3}, {"FP_IMPLANT_JADELLE", 4},
               {"FP_MALE_CONDOM", 5}},
              false,
              true},
             {"Bravo Health Center",
              {{"ANC1", 100}, {"ANC4", 80}, {"LLIN_DISTRIBUTED", 90}, {"IPT3", 70}, {"DELIVERIES_HF", 100},
               {"DELIVERIES_COMMUNITY", 0}, {"AMTSL", 40}, {"CAESAREAN", 25}, {"OBST_COMPLICATIONS", 10},
               {"EBF_COUNSEL_48H", 60}, {"PNC_6_10_DAYS", 50}, {"PNC_6_WEEKS", 40}, {"MOTHER_STAY_48H", 90},
               {"PNC_NEWBORN_48H", 80}, {"PNC_NEWBORN_6_10", 60}, {"FP_VISITS", 40}, {"FP_COUNSELLED", 30},
               {"FP_NEW_ACCEPTORS", 20}, {"FP_IM_INJECTION", 10}, {"FP_IUD_COPPER", 5}, {"FP_NATURAL_METHOD", 5}},
              true},
             {"charlie HC",
              {{"ANC1", 50}, {"ANC4", 25}, {"IPT3", 50}, {"DELIVERIES_HF", 60}, {"AMTSL", 60},
               {"PNC_6_10_DAYS", 0}, {"PNC_6_WEEKS", 0}, {"MOTHER_STAY_48H", 0}, {"PNC_NEWBORN_48H", 0},
               {"FP_VISITS", 20}, {"FP_NEW_ACCEPTORS", 20}, {"FP_PROGESTIN_PILL", 0}},
              true},
             {"Delta HC", {{"DELIVERIES_HF", 50}, {"CAESAREAN", 0}}, true},
             {"Echo HC",
              {{"ANC1", 80}, {"ANC4", 72}, {"LLIN_DISTRIBUTED", 70}, {"IPT3", 60}, {"DELIVERIES_HF", 50},
               {"AMTSL", 48}, {"CAESAREAN", 2}, {"PNC_6_10_DAYS", 30}, {"PNC_NEWBORN_6_10", 40}, {"FP_VISITS", 30},
               {"FP_NEW_ACCEPTORS", 9}, {"FP_PROGESTIN_PILL", 5}, {"FP_TUBAL_LIGATION", 1},
               {"FP_MALE_CONDOM", 3}}}}};
}

// Districts: a theatre everywhere, no row flagged, equal ANC4/ANC1 rates
// ordered by folded name, a caesarean rate of exactly 20 and one below the
// low threshold, a district at zero and one without a caesarean value, no
// figure for the mother, a LARC target of 30.
Case regional() {
    return {"region",
            {{"North",
              {{"ANC1", 1000}, {"ANC4", 600}, {"LLIN_DISTRIBUTED", 900}, {"DELIVERIES_HF", 400},
               {"DELIVERIES_COMMUNITY", 100}, {"AMTSL", 380}, {"CAESAREAN", 12}, {"PNC_NEWBORN_48H", 300},
               {"PNC_NEWBORN_6_10", 100}, {"FP_VISITS", 300}, {"FP_NEW_ACCEPTORS", 240}, {"FP_IUD_COPPER", 60},
               {"FP_IM_INJECTION", 180}}},
             {"South",
              {{"ANC1", 500}, {"ANC4", 400}, {"LLIN_DISTRIBUTED", 450}, {"DELIVERIES_HF", 200}, {"AMTSL", 190},
               {"CAESAREAN", 0}, {"PNC_NEWBORN_48H", 150}, {"FP_VISITS", 100}, {"FP_NEW_ACCEPTORS", 50},
               {"FP_IM_INJECTION", 30}, {"FP_PROGESTIN_PILL", 20}}},
             {"east",
              {{"ANC1", 800}, {"ANC4", 480}, {"LLIN_DISTRIBUTED", 700}, {"DELIVERIES_HF", 300}, {"AMTSL", 290},
               {"CAESAREAN", 60}, {"PNC_NEWBORN_48H", 0}, {"PNC_NEWBORN_6_10", 0}, {"FP_VISITS", 200},
               {"FP_NEW_ACCEPTORS", 100}, {"FP_IMPLANT_IMPLANON", 30}, {"FP_MALE_CONDOM", 70}}},
             {"West", {{"ANC1", 300}, {"ANC4", 240}, {"DELIVERIES_HF", 100}, {"AMTSL", 95}}}},
            true,
            30};
}

// A theatre at zero caesareans and a facility without theatre or value; every
// postnatal figure 0 (counselling too); ANC1 and IPTp3 without ANC4 or
// LLINs; family planning only counselled, methods held all the same.
Case zeros() {
    return {"zeros",
            {{"Yankee HC",
              {{"ANC1", 10}, {"IPT3", 5}, {"DELIVERIES_HF", 20}, {"AMTSL", 15}, {"CAESAREAN", 0},
               {"EBF_COUNSEL_48H", 0}, {"PNC_6_10_DAYS", 0}, {"PNC_6_WEEKS", 0}, {"MOTHER_STAY_48H", 0},
               {"PNC_NEWBORN_48H", 0}, {"PNC_NEWBORN_6_10", 0}, {"FP_COUNSELLED", 5}, {"FP_PROGESTIN_PILL", 3}},
              true},
             {"Zulu HC", {{"ANC1", 12}, {"DELIVERIES_HF", 10}}, false}}};
}

Case empty() { return {"empty", {}}; }

class RhPerformance : public corvane::testing::SelfTestReview {
protected:
    // The self-test review's results with the settings changed.
    static review::Results with_config(const std::function<void(variables::Json&)>& change) {
        review::Results r = results();
        variables::Json config = r.rules.config();
        change(config);
        r.rules = variables::load("rh", config).with_confirmed();
        return r;
    }

    struct Written {
        std::string markdown;
        std::map<std::string, std::string> charts;  // file name -> PNG bytes
    };
    // Section 3 of `c` in `lang` on a fresh builder, which draws into a
    // figures folder of its own; its files read after.
    static Written run(const review::Results& r, const Case& c, const std::string& lang, const std::string& stem) {
        i18n::set_lang(lang);
        document::Builder b(r, lang, stem);
        std::vector<PerfRow> rows;
        for (Unit u : c.units) {
            u.surgery = u.surgery || c.regional;  // a district always has a theatre
            rows.push_back(row(r.rules, u, c.regional));
        }
        Values totals = sum(r.rules, rows);
        auto p = engine::performance(totals, r.rules);
        EXPECT_TRUE(fs::is_empty(b.figure_dir()));
        if (c.regional)
            perf::write(b, rows, i18n::T("Region", "Région"), totals, p, 3, {"district", "district"},
                        {"districts", "districts"});
        else
            perf::write(b, rows, "District", totals, p, 3, {"facility", "formation"}, {"facilities", "formations"});
        Written w;
        w.markdown = joined(b.lines);
        std::string dir = corvane::base::path_text(b.figure_dir());
        std::replace(dir.begin(), dir.end(), '\\', '/');  // as the links spell it
        for (std::size_t at = w.markdown.find(dir); at != std::string::npos; at = w.markdown.find(dir))
            w.markdown.replace(at, dir.size(), "FIGURES");
        if (fs::exists(b.figure_dir()))
            for (const auto& e : fs::directory_iterator(b.figure_dir()))
                w.charts[corvane::base::path_text(e.path().filename())] = corvane::base::read_file(e.path());
        return w;
    }
};

}  // namespace

// Each case's section against its golden Markdown (CORVANE_UPDATE_GOLDEN=1
// writes them again; read the diff), run twice on fresh lines: the same
// lines and the same chart bytes. The charts are kept under
// build/test-output/rh_performance/ to be looked at.
TEST_F(RhPerformance, GoldenSectionsTwiceTheSame) {
    fs::path dir = corvane::testing::source_dir() / "tests/products/rh_performance/golden";
    fs::path out = corvane::testing::output_dir("rh_performance");
    bool update = std::getenv("CORVANE_UPDATE_GOLDEN") != nullptr;
    for (const Case& c : {district(), regional(), zeros(), empty()}) {
        review::Results r = with_config([&](variables::Json& config) {
            if (c.larc_target) config["larc_target"] = *c.larc_target;
        });
        for (const std::string lang : {"en", "fr"}) {
            std::string stem = std::string("RH_DQ_") + c.name + "_" + lang;
            Written first = run(r, c, lang, stem);
            Written second = run(r, c, lang, stem);
            EXPECT_EQ(second.markdown, first.markdown) << c.name << " " << lang;
            EXPECT_EQ(second.charts, first.charts) << c.name << " " << lang;
            for (const auto& [name, bytes] : first.charts) {
                corvane::base::write_file_atomic(out / name, bytes);
                auto info = corvane::plot::png_info(std::string_view(bytes));
                EXPECT_EQ(info.width, 1280) << name;
                ASSERT_TRUE(info.dpi.has_value()) << name;
                EXPECT_NEAR(*info.dpi, 200, 0.1) << name;
            }
            fs::path file = dir / (std::string(c.name) + "_" + lang + ".md");
            if (update) {
                corvane::base::write_file_atomic(file, first.markdown);
                continue;
            }
            ASSERT_TRUE(fs::exists(file)) << file;
            EXPECT_EQ(first.markdown, corvane::base::read_file(file)) << file;
        }
    }
}

// The district builder's own section 3 on the self-test review: its rows
// are the reporting facilities with their flags and theatres.
TEST_F(RhPerformance, GoldenSectionOfTheSelfTest) {
    fs::path dir = corvane::testing::source_dir() / "tests/products/rh_performance/golden";
    bool update = std::getenv("CORVANE_UPDATE_GOLDEN") != nullptr;
    for (const std::string lang : {"en", "fr"}) {
        i18n::set_lang(lang);
        document::Builder b(results(), lang, "RH_DQ_Sample_202609_" + lang);
        b.performance();
        std::string got = joined(b.lines);
        // The pictures' folder as the links spell it (with "/" on Windows too).
        std::string figures = corvane::base::path_text(b.figure_dir());
        std::replace(figures.begin(), figures.end(), '\\', '/');
        for (std::size_t at = got.find(figures); at != std::string::npos; at = got.find(figures))
            got.replace(at, figures.size(), "FIGURES");
        fs::path file = dir / ("selftest_" + lang + ".md");
        if (update) {
            corvane::base::write_file_atomic(file, got);
            continue;
        }
        EXPECT_EQ(got, corvane::base::read_file(file)) << file;
    }
}

// Two builds of one review at the same time (the window's and a command
// line's): each draws its charts into a folder of its own, and the second
// neither replaces nor clears the first's while the first is still to put
// them into its document.
TEST_F(RhPerformance, TwoBuildsOfOneReviewAtOnceKeepTheirOwnCharts) {
    const auto charts_in = [](const fs::path& folder) {
        std::map<std::string, std::string> out;
        for (const auto& e : fs::directory_iterator(folder))
            out[corvane::base::path_text(e.path().filename())] = corvane::base::read_file(e.path());
        return out;
    };
    const std::string stem = "RH_DQ_Sample_202609_en_at_once";
    i18n::set_lang("en");
    document::Builder first(results(), "en", stem);
    first.performance();
    const auto drawn = charts_in(first.figure_dir());
    ASSERT_FALSE(drawn.empty());
    // The second build's charts differ from the first's, as after an import
    // between the two: here their labels are French.
    i18n::set_lang("fr");
    document::Builder second(results(), "fr", stem);
    EXPECT_NE(second.figure_dir(), first.figure_dir());
    EXPECT_EQ(second.figure_dir().parent_path(), first.figure_dir().parent_path());
    second.performance();
    i18n::set_lang("en");
    EXPECT_NE(charts_in(second.figure_dir()), drawn);
    EXPECT_EQ(charts_in(first.figure_dir()), drawn) << "the second build replaced or cleared the first's charts";
    for (const auto& line : first.lines)
        if (line.starts_with("![")) {
            const std::string dir = corvane::base::path_text(first.figure_dir());
            std::string expected = dir;
            std::replace(expected.begin(), expected.end(), '\\', '/');
            EXPECT_NE(line.find(expected), std::string::npos) << line;
        }
}

TEST(RhPerformanceCells, RateNumberAndPercentCells) {
    const std::string g = "green", r = "red";
    struct C {
        std::optional<double> value;
        std::optional<std::string_view> band;
        bool verify;
        const char *en, *fr;
    };
    for (const auto& c : std::vector<C>{
             {100.4, g, true, "{{y}} ! 100%", "{{y}} ! 100\u202F%"},
             {100.0, g, true, "{{g}} \u2714 100%", "{{g}} \u2714 100\u202F%"},
             {100.000000001, g, true, "{{g}} \u2714 100%", "{{g}} \u2714 100\u202F%"},
             {std::nullopt, g, true, "\u2014", "\u2014"},
             {150.0, r, false, "{{r}} \u2716 150%", "{{r}} \u2716 150\u202F%"},
             {35.26, std::nullopt, false, "35%", "35\u202F%"},
             {0.0, std::nullopt, false, "0%", "0\u202F%"},
         }) {
        i18n::set_lang("en");
        EXPECT_EQ(perf::cell(c.value, c.band, c.verify), c.en);
        i18n::set_lang("fr");
        EXPECT_EQ(perf::cell(c.value, c.band, c.verify), c.fr);
    }
    i18n::set_lang("en");
    EXPECT_EQ(perf::num(58181), "58,181");
    EXPECT_EQ(perf::num(std::nullopt), "\u2014");
    // An exact half of the stored value goes to the even digit.
    EXPECT_EQ(perf::pc(2.5), "2%");
    EXPECT_EQ(perf::pc(3.5), "4%");
    EXPECT_EQ(perf::pc(9.05, 1), "9.1%");  // 9.050000000000000711 is above the half
    i18n::set_lang("fr");
    EXPECT_EQ(perf::num(58181), "58\u202F181");
    i18n::set_lang("en");
}

TEST(RhPerformanceCells, WorstFirstOrder) {
    auto rows_of = [](std::vector<std::pair<std::string, std::optional<double>>> given) {
        std::vector<PerfRow> rows;
        for (auto& [name, value] : given) {
            PerfRow r;
            r.name = name;
            r.performance.set("P1", value);
            rows.push_back(std::move(r));
        }
        return rows;
    };
    auto names = [](const std::vector<const PerfRow*>& rows) {
        std::string out;
        for (const PerfRow* r : rows) out += r->name + " ";
        return out;
    };
    struct C {
        std::vector<std::pair<std::string, std::optional<double>>> rows;
        bool reverse;
        const char* want;
    };
    for (const auto& c : std::vector<C>{
             {{{"A", 40.0}, {"b", 40.0}, {"C", std::nullopt}, {"D", 10.0}}, false, "D A b C "},
             {{{"A", 40.0}, {"b", 40.0}, {"C", std::nullopt}, {"D", 10.0}}, true, "b A D C "},
             // Missing values by folded name whatever the direction; equal
             // folded names keep their order.
             {{{"z", std::nullopt}, {"Y", std::nullopt}, {"a", 5.0}, {"A", 5.0}}, false, "a A Y z "},
             {{{"z", std::nullopt}, {"Y", std::nullopt}, {"a", 5.0}, {"A", 5.0}}, true, "a A Y z "},
             {{}, false, ""},
         }) {
        auto rows = rows_of(c.rows);
        EXPECT_EQ(names(perf::worst(rows, "P1", c.reverse)), c.want);
    }
    // A row without the key at all sorts with the missing ones.
    auto rows = rows_of({{"B", 1.0}, {"A", 2.0}});
    rows.push_back(PerfRow{.name = "C"});
    EXPECT_EQ(names(perf::worst(rows, "P1")), "B A C ");
}

// The LARC target and the caesarean threshold as the settings give them:
// a target of 0, blank or not a number reads 100 (and the section is still
// written); the threshold moves the caption, the list and its sentence.
TEST_F(RhPerformance, SettingsInTheSentences) {
    const Case c = district();
    struct T {
        std::function<void(variables::Json&)> change;
        const char *target, *caption, *high;
        bool default_sentence;
    };
    for (const auto& t : std::vector<T>{
             {[](variables::Json&) {}, "against a target of 100%.", "review threshold 20%)", "At or above 20%: Bravo HC;",
              true},
             {[](variables::Json& j) { j["larc_target"] = 30; }, "against a target of 30%.", "", "", false},
             {[](variables::Json& j) { j["larc_target"] = 0; }, "against a target of 100%.", "", "", true},
             {[](variables::Json& j) { j["larc_target"] = ""; }, "against a target of 100%.", "", "", true},
             {[](variables::Json& j) { j["larc_target"] = "thirty"; }, "against a target of 100%.", "", "", true},
             {[](variables::Json& j) { j["larc_target"] = nullptr; }, "against a target of 100%.", "", "", true},
             {[](variables::Json& j) { j["larc_target"] = 150; }, "against a target of 150%.", "", "", true},
             {[](variables::Json& j) { j["larc_target"] = 37.5; }, "against a target of 37.5%.", "", "", false},
             {[](variables::Json& j) { j["thresholds"]["cs_rate"]["high"] = 26; }, "", "review threshold 26%)", "",
              true},
             {[](variables::Json& j) { j["thresholds"]["cs_rate"]["high"] = 17.5; }, "", "review threshold 17.5%)",
              "At or above 17.5%: Bravo HC;", true},
         }) {
        review::Results r = with_config(t.change);
        // The rows come from the engine under the shipped settings (a text
        // target would stop the engine before any document).
        Written w = [&] {
            i18n::set_lang("en");
            document::Builder b(r, "en", "RH_DQ_settings");
            std::vector<PerfRow> rows;
            for (const auto& u : c.units) rows.push_back(row(results().rules, u));
            Values totals = sum(r.rules, rows);
            perf::write(b, rows, "District", totals, engine::performance(totals, r.rules), 3,
                        {"facility", "formation"}, {"facilities", "formations"});
            return Written{joined(b.lines), {}};
        }();
        if (*t.target) EXPECT_NE(w.markdown.find(t.target), std::string::npos) << t.target;
        if (*t.caption) EXPECT_NE(w.markdown.find(t.caption), std::string::npos) << t.caption;
        if (*t.high) EXPECT_NE(w.markdown.find(t.high), std::string::npos) << t.high;
        EXPECT_EQ(w.markdown.find("At or above") != std::string::npos, std::string_view(t.caption) != "review threshold 26%)")
            << "no caesarean rate reaches 26";
        EXPECT_EQ(w.markdown.find("With the default target of 100%") != std::string::npos, t.default_sentence)
            << t.target;
        EXPECT_NE(w.markdown.find("### 3.7 Overall performance score"), std::string::npos);
    }
}

// A postnatal share above its deliveries is drawn red on its chart, and the
// sentence names each unit with the lines and shares above; it sends the
// reader to section 7 only for the line a check of section 7 covers (C9,
// the mother at day 6 to 10).
TEST_F(RhPerformance, PostnatalSharesAboveDeliveriesAreRedAndNamedWhereTheyStand) {
    struct Row {
        const char* name;
        std::vector<Unit> units;
        std::string lang;
        std::vector<std::string> said;
        std::vector<std::string> not_said;
        std::vector<std::string> red_charts;  // the charts holding a red bar
    };
    const Unit denate{"Denate Integrated Health Centre",
                      {{"DELIVERIES_HF", 20}, {"PNC_6_10_DAYS", 12}, {"PNC_NEWBORN_48H", 18}, {"PNC_NEWBORN_6_10", 37}}};
    const Unit valgo{"Valgo Health Centre", {{"DELIVERIES_HF", 15}, {"PNC_6_10_DAYS", 10}, {"PNC_6_WEEKS", 77}}};
    const Unit above_c9{"Corgal Health Centre", {{"DELIVERIES_HF", 10}, {"PNC_6_10_DAYS", 12}, {"PNC_NEWBORN_48H", 9}}};
    const std::vector<Row> rows = {
        {"lines no check covers",
         {denate, valgo},
         "en",
         {" Above deliveries, which is impossible (red on the charts): Denate IHC (newborn day 6 to 10 185%), "
          "Valgo HC (mother 6 weeks 513%)."},
         {"(section 7)", "also in section 7"},
         {"_pnc_mother.png", "_pnc_newborn.png"}},
        {"the mother's day 6 to 10, which C9 checks",
         {above_c9, denate},
         "en",
         {"Corgal HC (mother day 6 to 10 120%), Denate IHC (newborn day 6 to 10 185%).",
          " The mother's day 6 to 10 line is also in section 7 (C9)."},
         {"(section 7):"},
         {"_pnc_mother.png", "_pnc_newborn.png"}},
        {"in French",
         {denate, above_c9},
         "fr",
         {" Supérieure aux accouchements, ce qui est impossible (en rouge sur les graphiques) : Denate IHC "
          "(nouveau-né jour 6 à 10 185\u202F%), Corgal HC (mère jour 6 à 10 120\u202F%).",
          " La ligne de la mère du jour 6 à 10 figure aussi à la section 7 (C9)."},
         {"(section 7) :"},
         {"_pnc_mother.png", "_pnc_newborn.png"}},
        {"nothing above deliveries",
         {{"Plain HC", {{"DELIVERIES_HF", 20}, {"PNC_6_10_DAYS", 20}, {"PNC_NEWBORN_6_10", 15}}}},
         "en",
         {},
         {"impossible"},
         {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Case c{"postnatal", row.units};
        Written w = run(results(), c, row.lang, "RH_DQ_postnatal_" + row.lang);
        for (const auto& text : row.said) EXPECT_NE(w.markdown.find(text), std::string::npos) << text << "\n" << w.markdown;
        for (const auto& text : row.not_said) EXPECT_EQ(w.markdown.find(text), std::string::npos) << text;
        // The charts' red: the red class's fill, found anywhere in the picture.
        const auto red = corvane::plot::parse_colour(corvane::products::rh::charts::fill(engine::RED));
        std::vector<std::string> red_met;  // the red charts' suffixes met
        for (const auto& [file, bytes] : w.charts) {
            if (file.find("_pnc_") == std::string::npos) continue;
            const fs::path path = corvane::testing::output_dir("rh_performance") / file;
            corvane::base::write_file_atomic(path, bytes);
            const auto image = corvane::plot::Image::load(path);
            bool found = false;
            for (int y = 0; y < image.height() && !found; ++y)
                for (int x = 0; x < image.width() && !found; ++x) {
                    const auto p = image.at(x, y);
                    found = p.r == int(std::lround(red.r * 255)) && p.g == int(std::lround(red.g * 255)) &&
                            p.b == int(std::lround(red.b * 255));
                }
            const auto suffix = std::find_if(row.red_charts.begin(), row.red_charts.end(), [&](const std::string& s) {
                return file.size() >= s.size() && file.compare(file.size() - s.size(), s.size(), s) == 0;
            });
            const bool expected = suffix != row.red_charts.end();
            if (expected) red_met.push_back(*suffix);
            EXPECT_EQ(found, expected) << file;
        }
        // Each chart said to hold red was drawn.
        for (const std::string& s : row.red_charts)
            EXPECT_NE(std::find(red_met.begin(), red_met.end(), s), red_met.end()) << "no chart " << s;
    }
}

// Names from the server reach the tables through the cell guard and the
// sentences through the line guard; a chart label keeps the name.
TEST_F(RhPerformance, NamesAreMadeSafeForTheMarkdown) {
    Case c{"names",
           {{"Zulu | North\nHealth Centre",
             {{"ANC1", 100}, {"ANC4", 20}, {"DELIVERIES_HF", 10}, {"AMTSL", 2}, {"FP_VISITS", 5}}, false, true}}};
    Written w = run(results(), c, "en", "RH_DQ_names");
    EXPECT_NE(w.markdown.find("| Zulu \u2223 North HC \u2020 | 100 |"), std::string::npos) << w.markdown;
    EXPECT_NE(w.markdown.find("to ANC4: Zulu | North HC."), std::string::npos) << w.markdown;
    EXPECT_EQ(w.markdown.find("North\nH"), std::string::npos);
}

// A row lacking an indicator a subsection reads ends the section with the
// error; the lines written before it stay.
TEST_F(RhPerformance, RowWithoutAnIndicatorKeyEndsTheSection) {
    i18n::set_lang("en");
    document::Builder b(results(), "en", "RH_DQ_keys");
    PerfRow bare{.name = "Bare HC", .totals = results().rules.values()};
    Values totals = results().rules.values();
    EXPECT_THROW(perf::write(b, {bare}, "District", totals, engine::performance(totals, results().rules), 3,
                             {"facility", "formation"}, {"facilities", "formations"}),
                 std::out_of_range);
    ASSERT_GE(b.lines.size(), 3u);
    EXPECT_EQ(b.lines[0], "## 3. Programme performance");
    EXPECT_EQ(b.lines[2], "### 3.1 Antenatal care");
}
